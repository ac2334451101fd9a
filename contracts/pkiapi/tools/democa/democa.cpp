/*
 * Builds X.509 v3 certificates with OpenSSL for a demo CA and its holders. Both the self-signed CA
 * certificate and the issued ones go through build, which takes a spec and the signing key; a null
 * issuer certificate makes the result its own issuer. A step runs only while the earlier ones
 * succeeded, the signature comes last because it covers all the fields and extensions, and the
 * output is assigned only after signing.
 */
#include "democa.h"

#include <pkicore/lyxcodes.h>
#include <pkicore/oids.h>
#include <pkicore/random.h>

namespace {

bool addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The context supplies the certificates that values such as "hash" and "keyid:always" are
    // worked out from: the subject's key for the first, the issuer's key identifier for the
    // second.
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    pkicore::X509ExtPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
    return extension && X509_add_ext(cert, extension.get(), -1) == 1;
}

bool addPolicy(X509* cert, int profile) {
    pkicore::CertPoliciesPtr policies(CERTIFICATEPOLICIES_new());
    POLICYINFO* policy = POLICYINFO_new();
    if (!policies || policy == nullptr) {
        POLICYINFO_free(policy);
        return false;
    }
    // POLICYINFO_new has already put a placeholder object here, which is released before the real
    // OID replaces it.
    ASN1_OBJECT_free(policy->policyid);
    policy->policyid =
        OBJ_txt2obj((std::string(LYX_OID_PROFILE_ARC ".") + std::to_string(profile)).c_str(), 1);
    // Pushed before policyid is tested, so that the list owns the entry and frees it even when the
    // OID text gave no object.
    sk_POLICYINFO_push(policies.get(), policy);
    return policy->policyid != nullptr &&
           X509_add1_ext_i2d(cert, NID_certificate_policies, policies.get(), 0, 0) == 1;
}

// Zero means that no absolute time is set, and the offset then counts from the current time: -3600
// gives an hour ago.
bool setValidity(ASN1_TIME* field, std::time_t absolute, long offsetSeconds) {
    return (absolute != 0 ? ASN1_TIME_set(field, absolute)
                          : X509_gmtime_adj(field, offsetSeconds)) != nullptr;
}

// A random positive serial below 2^63.
bool setRandomSerial(X509* cert) {
    std::uint64_t value = 0;
    if (isErrorCode(LyX_GenRandom(&value, sizeof value))) {
        return false;
    }
    // The mask clears the top bit, and the OR rules out a zero serial at the cost of making each
    // one odd: 0 becomes 1 and 6 becomes 7.
    value = (value & 0x7FFFFFFFFFFFFFFFull) | 1;
    pkicore::BignumPtr number(BN_new());
    return number && BN_set_word(number.get(), value) == 1 &&
           BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(cert)) != nullptr;
}

TResult build(const TDemoCertSpec& spec, X509* issuerCert, EVP_PKEY* issuerKey, bool ca,
              TLyX509& out) {
    pkicore::X509Ptr cert(X509_new());
    X509* x = cert.get();
    // Version numbers in the encoding start at zero, so 2 stands for v3, which extensions require.
    bool ok = x != nullptr && X509_set_version(x, 2) == 1 && setRandomSerial(x) &&
              X509_set_subject_name(x, spec.subject) == 1 &&
              X509_set_issuer_name(
                  x, issuerCert ? X509_get_subject_name(issuerCert) : spec.subject) == 1 &&
              setValidity(X509_getm_notBefore(x), spec.notBefore, spec.notBeforeSeconds) &&
              setValidity(X509_getm_notAfter(x), spec.notAfter, spec.notAfterSeconds) &&
              X509_set_pubkey(x, spec.publicKey) == 1;
    X509* signerCert = issuerCert ? issuerCert : x;
    // The order matters for a self-signed certificate: it is its own issuer, so the authority
    // identifier is read from the subject identifier added just before.
    ok = ok && addExtension(x, signerCert, NID_subject_key_identifier, "hash") &&
         addExtension(x, signerCert, NID_authority_key_identifier, "keyid:always");
    if (ca) {
        ok = ok && addExtension(x, signerCert, NID_basic_constraints, "critical,CA:TRUE") &&
             addExtension(x, signerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else if (!spec.keyUsage.empty()) {
        ok = ok && addExtension(x, signerCert, NID_key_usage, "critical," + spec.keyUsage);
    }
    if (ok && !spec.extendedKeyUsage.empty()) {
        std::string list;
        for (const std::string& usage : spec.extendedKeyUsage) {
            list += (list.empty() ? "" : ",") + usage;
        }
        ok = addExtension(x, signerCert, NID_ext_key_usage, list);
    }
    if (ok && spec.profile >= 0) {
        ok = addPolicy(x, spec.profile);
    }
    if (!ok || X509_sign(x, issuerKey, EVP_sha256()) <= 0) {
        return kLyXCryptoFailure;
    }
    out = TLyX509(x);
    return 0;
}

}  // namespace

pkicore::X509NamePtr makeDemoName(const std::string& commonName) {
    pkicore::X509NamePtr name(X509_NAME_new());
    X509_NAME_add_entry_by_txt(name.get(), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name.get(), "C", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("UA"), -1, -1, 0);
    return name;
}

TResult makeDemoCa(const std::string& commonName, TDemoCa& ca) {
    ca.key.reset(EVP_EC_gen("P-256"));
    if (!ca.key) {
        return kLyXCryptoFailure;
    }
    pkicore::X509NamePtr name = makeDemoName(commonName);
    TDemoCertSpec spec;
    spec.subject = name.get();
    spec.publicKey = ca.key.get();
    spec.notAfterSeconds = 3650L * 86400;
    return build(spec, nullptr, ca.key.get(), true, ca.certificate);
}

TResult issueDemoCertificate(const TDemoCa& ca, const TDemoCertSpec& spec, TLyX509& out) {
    return build(spec, ca.certificate.handle(), ca.key.get(), false, out);
}
