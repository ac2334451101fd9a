// Test helper: a temporary folder, certificates with chosen validity and contents, revocation
// lists, and the openssl command line (PKI_OPENSSL, else "openssl"). Failures throw, so the
// helper serves tests and benchmarks alike.
#pragma once

#include "pkicore/oids.h"
#include "pkicore/osslptr.h"
#include "pkicore/x509.h"

#include <openssl/pem.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace testpki {

// Makes short-lived keys, certificates and revocation lists in memory, writes them to files and
// runs openssl on them. An Issued from makeCert can be passed back as the issuer of further
// certificates or as the CA of makeCrl, which is how chains are built. Both makers fill in every
// field first and sign last, because the signature covers all of it. Failures caught by require
// throw, while runOpenssl reports through its return value so that tests can examine a refused
// command.
inline void require(bool condition, const std::string& what) {
    if (!condition)
        throw std::runtime_error("testpki: " + what);
}

// Owns a uniquely named folder for its lifetime. Copying is disabled because the first copy
// destroyed would delete the folder under the other.
class TempDir {
  public:
    TempDir() {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string, and it holds the real path afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "pkicore-XXXXXX").string();
        require(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
        path_ = pattern;
    }
    ~TempDir() {
        // The error_code form reports failures here instead of throwing from a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

inline void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// What a test certificate holds. Times are offsets in seconds from now.
struct CertSpec {
    std::string commonName = "Test";
    std::string subjectSerial;  // serialNumber attribute, when not empty
    // Starting an hour back makes a default certificate valid as soon as it is made.
    long notBefore = -3600;
    long notAfter = 365L * 86400;
    bool ca = false;  // basic constraints CA:TRUE and keyCertSign, cRLSign
    // Ignored when ca is set. An empty string leaves the extension out altogether.
    std::string keyUsage = "digitalSignature,nonRepudiation";  // for end certificates
    std::vector<std::string> extendedKeyUsage;                 // OIDs or names
    // Any negative value means no policy. 0 is a real profile number.
    int profile = -1;                                          // certificate policy <arc>.1.N
    long serial = 0;                                           // 0: a running number
};

// The key is the certificate's own private key, not its issuer's, so the pair can sign messages or
// further certificates.
struct Issued {
    pkicore::EvpPkeyPtr key;
    pkicore::X509Ptr cert;
    TLyX509 lyx() const { return TLyX509(cert.get()); }
};

// Builds an extension from its configuration text and appends it. X509_add_ext stores a copy, so
// the local one is freed here.
inline void addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Some values are computed from these certificates: a subject key identifier from the
    // subject's public key, an authority key identifier from the issuer.
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    pkicore::X509ExtPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
    require(extension && X509_add_ext(cert, extension.get(), -1) == 1, "extension " + value);
}

// A certificate signed by `issuer`, or self-signed when issuer is null.
inline Issued makeCert(const CertSpec& spec, const Issued* issuer = nullptr) {
    // Shared by all calls in the program, so certificates without a chosen serial get 1000, 1001
    // and so on. A chosen serial does not advance the counter.
    static long nextSerial = 1000;
    Issued made;
    made.key.reset(EVP_EC_gen("P-256"));
    made.cert.reset(X509_new());
    X509* cert = made.cert.get();
    // Versions count from zero, so 2 means version 3, the one that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), spec.serial ? spec.serial : nextSerial++);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(spec.commonName.c_str()), -1,
                               -1, 0);
    if (!spec.subjectSerial.empty())
        X509_NAME_add_entry_by_txt(
            name, "serialNumber", MBSTRING_UTF8,
            reinterpret_cast<const unsigned char*>(spec.subjectSerial.c_str()), -1, -1, 0);
    // A self-signed certificate copies its own subject as issuer, so the subject must be complete
    // by now.
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer->cert.get()) : name);
    X509_gmtime_adj(X509_getm_notBefore(cert), spec.notBefore);
    X509_gmtime_adj(X509_getm_notAfter(cert), spec.notAfter);
    // The key has to be in place before the extensions, since the subject key identifier is a hash
    // of it.
    X509_set_pubkey(cert, made.key.get());
    X509* signerCert = issuer ? issuer->cert.get() : cert;
    // Must come before the authority key identifier: a self-signed certificate takes that value
    // from its own subject key identifier.
    addExtension(cert, signerCert, NID_subject_key_identifier, "hash");
    addExtension(cert, signerCert, NID_authority_key_identifier, "keyid:always");
    if (spec.ca) {
        addExtension(cert, signerCert, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert, signerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else if (!spec.keyUsage.empty()) {
        addExtension(cert, signerCert, NID_key_usage, spec.keyUsage);
    }
    if (!spec.extendedKeyUsage.empty()) {
        std::string list;
        // Joins with commas and none in front: two usages a and b become "a,b".
        for (const auto& usage : spec.extendedKeyUsage) list += (list.empty() ? "" : ",") + usage;
        addExtension(cert, signerCert, NID_ext_key_usage, list);
    }
    if (spec.profile >= 0) {
        // certificatePolicies cannot be made from a bare text without a configuration database.
        pkicore::CertPoliciesPtr policies(CERTIFICATEPOLICIES_new());
        POLICYINFO* policy = POLICYINFO_new();
        // A new POLICYINFO already has an object in this field, so it is released before being
        // replaced.
        ASN1_OBJECT_free(policy->policyid);
        policy->policyid = OBJ_txt2obj(
            (std::string(LYX_OID_PROFILE_ARC ".") + std::to_string(spec.profile)).c_str(), 1);
        // The stack takes the policy over and frees it together with policies.
        sk_POLICYINFO_push(policies.get(), policy);
        X509_add1_ext_i2d(cert, NID_certificate_policies, policies.get(), 0, 0);
    }
    require(X509_sign(cert, issuer ? issuer->key.get() : made.key.get(), EVP_sha256()) > 0, "sign");
    return made;
}

// A revocation list of `ca` revoking the given certificates with their reasons (-1: no reason).
inline pkicore::X509CrlPtr makeCrl(const Issued& ca,
                                   const std::vector<std::pair<const Issued*, int>>& revoked,
                                   long lastUpdate = -3600, long nextUpdate = 7 * 86400) {
    pkicore::X509CrlPtr crl(X509_CRL_new());
    // 1 means version 2, which is needed for entries that carry a reason extension.
    X509_CRL_set_version(crl.get(), 1);
    X509_CRL_set_issuer_name(crl.get(), X509_get_subject_name(ca.cert.get()));
    // Passing null makes OpenSSL allocate a new time. The setters below copy it, so both are freed
    // here, and last also serves as each revocation date.
    pkicore::Asn1TimePtr last(X509_gmtime_adj(nullptr, lastUpdate)),
        next(X509_gmtime_adj(nullptr, nextUpdate));
    X509_CRL_set1_lastUpdate(crl.get(), last.get());
    X509_CRL_set1_nextUpdate(crl.get(), next.get());
    for (const auto& [issued, reason] : revoked) {
        X509_REVOKED* entry = X509_REVOKED_new();
        X509_REVOKED_set_serialNumber(entry, X509_get_serialNumber(issued->cert.get()));
        X509_REVOKED_set_revocationDate(entry, last.get());
        // 0 is a valid reason code, so only negative values leave the extension out.
        if (reason >= 0) {
            pkicore::Asn1EnumeratedPtr code(ASN1_ENUMERATED_new());
            ASN1_ENUMERATED_set(code.get(), reason);
            X509_REVOKED_add1_ext_i2d(entry, NID_crl_reason, code.get(), 0, 0);
        }
        // The list takes ownership of the entry, so it is not freed here.
        X509_CRL_add0_revoked(crl.get(), entry);
    }
    // Sorting orders the entries by serial number and so changes the encoding, which is why it
    // comes before signing.
    X509_CRL_sort(crl.get());
    require(X509_CRL_sign(crl.get(), ca.key.get(), EVP_sha256()) > 0, "sign list");
    return crl;
}

inline void writePem(const std::string& path, X509* cert) {
    pkicore::BioPtr bio(BIO_new_file(path.c_str(), "w"));
    require(bio && PEM_write_bio_X509(bio.get(), cert) == 1, "write " + path);
}

inline void writePemCrl(const std::string& path, X509_CRL* crl) {
    pkicore::BioPtr bio(BIO_new_file(path.c_str(), "w"));
    require(bio && PEM_write_bio_X509_CRL(bio.get(), crl) == 1, "write " + path);
}

inline void writePemKey(const std::string& path, EVP_PKEY* key) {
    pkicore::BioPtr bio(BIO_new_file(path.c_str(), "w"));
    // No cipher and no password: the key is written unencrypted, so openssl can read it without
    // prompting.
    require(
        bio && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
        "write " + path);
}

inline std::string opensslCommand() {
    const char* configured = std::getenv("PKI_OPENSSL");
    // A variable that is set but empty counts as not set.
    return configured && *configured ? configured : "openssl";
}

// Runs "openssl <arguments>" (arguments are trusted test text); returns the exit status and
// collects standard output and error into `output`.
inline int runOpenssl(const std::string& arguments, std::string* output = nullptr) {
    // popen captures standard output only, so standard error is merged into it. The line goes
    // through a shell, so arguments containing spaces need their own quotes.
    std::string command = opensslCommand() + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    // Called only once the pipe is drained. Closing earlier could cut openssl off while it is
    // still writing.
    int status = pclose(pipe);
    if (output)
        *output = text;
    // A command ended by a signal gives -1, the same as one that could not be started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testpki
