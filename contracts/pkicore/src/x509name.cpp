/*
 * Wraps an OpenSSL X509_NAME as a value: each copy duplicates the name, so two objects never share
 * one. A null name is allowed and reads as an empty one.
 */
#include "pkicore/x509name.h"

#include "ossl_util.h"

TLyX509Name::TLyX509Name(const X509_NAME* name) : name_(name ? X509_NAME_dup(name) : nullptr) {}

TLyX509Name::TLyX509Name(const TLyX509Name& other)
    : name_(other.name_ ? X509_NAME_dup(other.name_.get()) : nullptr) {}

TLyX509Name& TLyX509Name::operator=(const TLyX509Name& other) {
    if (this != &other)
        name_.reset(other.name_ ? X509_NAME_dup(other.name_.get()) : nullptr);
    return *this;
}

bool TLyX509Name::empty() const {
    return !name_ || X509_NAME_entry_count(name_.get()) == 0;
}

std::string TLyX509Name::getEntryByNid(int nid) const {
    if (!name_)
        return {};
    // Starting after -1 searches from the first entry, so of several entries with this NID only
    // the first is returned.
    int index = X509_NAME_get_index_by_NID(name_.get(), nid, -1);
    if (index < 0)
        return {};
    ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name_.get(), index));
    unsigned char* utf8 = nullptr;
    int length = ASN1_STRING_to_UTF8(&utf8, data);
    pkicore::OsslBytes owned(utf8);
    if (length < 0)
        return {};
    return {reinterpret_cast<char*>(utf8), static_cast<std::size_t>(length)};
}

std::string TLyX509Name::text() const {
    if (!name_)
        return {};
    pkicore::BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio)
        return {};
    // Without ASN1_STRFLGS_ESC_MSB, non-ASCII letters stay as UTF-8 instead of turning into
    // backslash escapes; the new separator puts a space after each comma.
    X509_NAME_print_ex(
        bio.get(), name_.get(), 0,
        (XN_FLAG_RFC2253 & ~XN_FLAG_SEP_MASK & ~ASN1_STRFLGS_ESC_MSB) | XN_FLAG_SEP_CPLUS_SPC);
    char* data = nullptr;
    long length = BIO_get_mem_data(bio.get(), &data);
    return {data, static_cast<std::size_t>(length)};
}

bool TLyX509Name::operator==(const TLyX509Name& other) const {
    // X509_NAME_cmp needs two names, so a null one is handled here and equals a name without
    // entries.
    if (!name_ || !other.name_)
        return empty() && other.empty();
    return X509_NAME_cmp(name_.get(), other.name_.get()) == 0;
}
