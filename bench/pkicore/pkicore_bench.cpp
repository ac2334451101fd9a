// Times jobs of the library against the same steps written directly on the OpenSSL API, in one
// process and one run, and prints each ratio (ours / OpenSSL) with its target:
//   1. a new P-256 key pair and its PKCS#10 request (target <= 1.2);
//   2. the same plus the CMS signature of the signed request, ".rq7" (target <= 1.3);
//   3. verifying a chain of three certificates (end, intermediate, root) (target <= 1.05).
// The two sides run in alternating batches so that drifts of the machine hit both alike.
// Usage: pkicore_bench [iterations per batch] (default 200). Exit status 1 when a target is missed.
#include "testpki.h"

#include "pkicore/certchain.h"
#include "pkicore/lyxcodes.h"
#include "pkicore/signedreq.h"

#include <openssl/cms.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace {

constexpr int kBatches = 10;

using Job = std::function<bool()>;

double secondsFor(int iterations, const Job& job) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i)
        if (!job())
            throw std::runtime_error("a benchmark job failed");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Ours and OpenSSL's in alternating batches; true when the ratio meets the target.
bool compare(const char* name, double target, int iterations, const Job& ours, const Job& theirs) {
    secondsFor(iterations / 10 + 1, ours);  // warm-up of both sides
    secondsFor(iterations / 10 + 1, theirs);
    double oursTotal = 0, theirsTotal = 0;
    for (int batch = 0; batch < kBatches; ++batch) {
        oursTotal += secondsFor(iterations, ours);
        theirsTotal += secondsFor(iterations, theirs);
    }
    const int runs = kBatches * iterations;
    const double ratio = oursTotal / theirsTotal;
    const bool met = ratio <= target;
    std::printf("%-40s ours %8.1f us  openssl %8.1f us  ratio %.3f  target <= %.2f  %s\n", name,
                oursTotal / runs * 1e6, theirsTotal / runs * 1e6, ratio, target,
                met ? "met" : "MISSED");
    return met;
}

// The request our library makes, written on the OpenSSL API: subject, public key, the key usage
// extension, SHA-256 signature; its DER.
std::vector<unsigned char> opensslRequest(EVP_PKEY* key) {
    std::vector<unsigned char> der;
    X509_REQ* request = X509_REQ_new();
    ASN1_BIT_STRING* usage = ASN1_BIT_STRING_new();
    STACK_OF(X509_EXTENSION)* extensions = sk_X509_EXTENSION_new_null();
    X509_EXTENSION* extension = nullptr;
    bool ok = request && usage && extensions && X509_REQ_set_version(request, 0) == 1 &&
              X509_REQ_set_pubkey(request, key) == 1 &&
              X509_NAME_add_entry_by_txt(X509_REQ_get_subject_name(request), "CN", MBSTRING_UTF8,
                                         reinterpret_cast<const unsigned char*>("Bench"), -1, -1,
                                         0) == 1 &&
              ASN1_BIT_STRING_set_bit(usage, 0, 1) == 1 &&
              ASN1_BIT_STRING_set_bit(usage, 1, 1) == 1 &&
              (extension = X509V3_EXT_i2d(NID_key_usage, 1, usage)) != nullptr &&
              sk_X509_EXTENSION_push(extensions, extension) > 0;
    if (!ok)
        X509_EXTENSION_free(extension);
    ok = ok && X509_REQ_add_extensions(request, extensions) == 1 &&
         X509_REQ_sign(request, key, EVP_sha256()) > 0;
    unsigned char* buffer = nullptr;
    const int length = ok ? i2d_X509_REQ(request, &buffer) : 0;
    if (length > 0)
        der.assign(buffer, buffer + length);
    OPENSSL_free(buffer);
    sk_X509_EXTENSION_pop_free(extensions, X509_EXTENSION_free);
    ASN1_BIT_STRING_free(usage);
    X509_REQ_free(request);
    return der;
}

// The CMS SignedData of the ".rq7" around a request's DER, signed with the current key.
bool opensslSignedRequest(const std::vector<unsigned char>& request, X509* signer,
                          EVP_PKEY* signerKey) {
    BIO* content = BIO_new_mem_buf(request.data(), static_cast<int>(request.size()));
    CMS_ContentInfo* cms =
        content ? CMS_sign(signer, signerKey, nullptr, content, CMS_BINARY | CMS_NOSMIMECAP)
                : nullptr;
    unsigned char* der = nullptr;
    const int length = cms ? i2d_CMS_ContentInfo(cms, &der) : 0;
    OPENSSL_free(der);
    CMS_ContentInfo_free(cms);
    BIO_free(content);
    return length > 0;
}

bool opensslVerify(X509* root, X509* intermediate, X509* leaf) {
    X509_STORE* store = X509_STORE_new();
    STACK_OF(X509)* untrusted = sk_X509_new_null();
    X509_STORE_CTX* context = X509_STORE_CTX_new();
    bool ok = store && untrusted && context && X509_STORE_add_cert(store, root) == 1 &&
              sk_X509_push(untrusted, intermediate) > 0 &&
              X509_STORE_CTX_init(context, store, leaf, untrusted) == 1 &&
              X509_verify_cert(context) == 1;
    X509_STORE_CTX_free(context);
    sk_X509_free(untrusted);
    X509_STORE_free(store);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    int iterations = argc > 1 ? std::atoi(argv[1]) : 200;
    if (iterations <= 0)
        iterations = 200;
    testpki::Issued root = testpki::makeCert({.commonName = "Root", .ca = true});
    testpki::Issued inter = testpki::makeCert({.commonName = "Inter", .ca = true}, &root);
    testpki::Issued leaf = testpki::makeCert({.commonName = "Leaf"}, &inter);
    const TLyX509 current = leaf.lyx();
    const TLyXReqParams params{.subject = {{"CN", "Bench"}}};

    auto oursRequest = [&](bool withCms) {
        pkicore::EvpPkeyPtr key = makeLyXKeyPair();
        TLyX509Req request;
        if (!key || makeX509Req(key.get(), params, request) != kResultOk)
            return false;
        if (!withCms)
            return !request.der().empty();
        TLyXSignedReq signedRequest;
        return makeSignedReq(request, leaf.key.get(), current, signedRequest) == kResultOk &&
               !signedRequest.der().empty();
    };
    auto theirRequest = [&](bool withCms) {
        pkicore::EvpPkeyPtr key(EVP_EC_gen("P-256"));
        std::vector<unsigned char> request =
            key ? opensslRequest(key.get()) : std::vector<unsigned char>();
        if (request.empty())
            return false;
        return !withCms || opensslSignedRequest(request, leaf.cert.get(), leaf.key.get());
    };

    TCXCertsChain chain;
    chain.add(std::make_unique<TLyX509>(leaf.cert.get()));
    chain.add(std::make_unique<TLyX509>(inter.cert.get()));
    chain.add(std::make_unique<TLyX509>(root.cert.get()));

    bool met = compare(
        "key pair + request", 1.2, iterations, [&] { return oursRequest(false); },
        [&] { return theirRequest(false); });
    met = compare(
              "key pair + request + CMS signature", 1.3, iterations,
              [&] { return oursRequest(true); }, [&] { return theirRequest(true); }) &&
          met;
    met = compare(
              "verify a chain of three certificates", 1.05, iterations,
              [&] {
                  int index = 0;
                  return chain.verify(index) == kResultOk;
              },
              [&] { return opensslVerify(root.cert.get(), inter.cert.get(), leaf.cert.get()); }) &&
          met;
    return met ? 0 : 1;
}
