#include "extensions.h"

#include <baselib/translation.h>
#include "ossl_util.h"
#include "pkicore/kindflags.h"
#include "pkicore/oids.h"

#include <cstdlib>
#include <cstring>

namespace pkicore {

long arcNumber(const ASN1_OBJECT* object, const char* arc) {
    std::string oid = objectOid(object);
    std::size_t arcLength = std::strlen(arc);
    if (oid.size() <= arcLength + 1 || oid.compare(0, arcLength, arc) != 0 || oid[arcLength] != '.')
        return -1;
    const char* digits = oid.c_str() + arcLength + 1;
    char* end = nullptr;
    long number = std::strtol(digits, &end, 10);
    if (end == digits || *end != '\0' || number < 0)
        return -1;
    return number;
}

std::uint32_t kindFlagsFromExtensions(const STACK_OF(X509_EXTENSION) * extensions) {
    std::uint32_t flags = 0;
    int critical = 0;
    if (BasicConstraintsPtr constraints{static_cast<BASIC_CONSTRAINTS*>(
            X509V3_get_d2i(extensions, NID_basic_constraints, &critical, nullptr))};
        constraints && constraints->ca)
        flags |= lyxKindCA;
    if (Asn1BitStringPtr usage{static_cast<ASN1_BIT_STRING*>(
            X509V3_get_d2i(extensions, NID_key_usage, &critical, nullptr))}) {
        auto has = [&](int bit) { return ASN1_BIT_STRING_get_bit(usage.get(), bit) == 1; };
        if (has(0))
            flags |= lyxKindSignature;
        if (has(1))
            flags |= lyxKindNonRepudiation;
        if (has(2) || has(4))
            flags |= lyxKindKeyAgreement;
        if (has(6))
            flags |= lyxKindCrlSigner;
    }
    if (ExtKeyUsagePtr extended{static_cast<EXTENDED_KEY_USAGE*>(
            X509V3_get_d2i(extensions, NID_ext_key_usage, &critical, nullptr))}) {
        for (int i = 0; i < sk_ASN1_OBJECT_num(extended.get()); ++i) {
            const ASN1_OBJECT* purpose = sk_ASN1_OBJECT_value(extended.get(), i);
            int nid = OBJ_obj2nid(purpose);
            if (nid == NID_server_auth)
                flags |= lyxKindServer;
            if (nid == NID_client_auth)
                flags |= lyxKindClient;
            long role = arcNumber(purpose, LYX_OID_ROLE_ARC);
            if (role >= 0 && role < 32)
                flags |= 1u << role;
        }
    }
    return flags;
}

int profileFromExtensions(const STACK_OF(X509_EXTENSION) * extensions) {
    int critical = 0;
    CertPoliciesPtr policies{static_cast<CERTIFICATEPOLICIES*>(
        X509V3_get_d2i(extensions, NID_certificate_policies, &critical, nullptr))};
    if (!policies)
        return -1;
    for (int i = 0; i < sk_POLICYINFO_num(policies.get()); ++i) {
        long number =
            arcNumber(sk_POLICYINFO_value(policies.get(), i)->policyid, LYX_OID_PROFILE_ARC);
        if (number >= 0 && number <= 0x7FFFFFFF)
            return static_cast<int>(number);
    }
    return -1;
}

void describeExtensions(TLyXHtmlPage& page, const STACK_OF(X509_EXTENSION) * extensions) {
    int count = sk_X509_EXTENSION_num(extensions);
    if (count <= 0)
        return;
    page.section(vdnTranslateString("Расширения"));
    for (int i = 0; i < count; ++i) {
        X509_EXTENSION* extension = sk_X509_EXTENSION_value(extensions, i);
        std::string name = objectName(X509_EXTENSION_get_object(extension));
        if (X509_EXTENSION_get_critical(extension))
            name += vdnTranslateString(" (критическое)");
        page.row(name, extensionValueText(extension));
    }
}

}  // namespace pkicore
