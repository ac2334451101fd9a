// Times two jobs of the library and the same jobs done by the openssl command line, in one run,
// and prints each ratio (ours / openssl):
//   1. a new P-256 key pair and a signed request (PKCS#10 inside CMS, signed by a current key);
//   2. verifying a chain of three certificates (end, intermediate, root).
// Usage: pkicore_bench [iterations] (default 50). PKI_OPENSSL names the openssl binary.
#include "testpki.h"

#include "pkicore/certchain.h"
#include "pkicore/lyxcodes.h"
#include "pkicore/signedreq.h"

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

double secondsPerRun(int iterations, const std::function<bool()>& job) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i)
        if (!job())
            throw std::runtime_error("a benchmark job failed");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
           iterations;
}

void report(const char* job, double ours, double openssl) {
    std::printf("%-44s ours %9.3f ms  openssl %9.3f ms  ratio %.4f\n", job, ours * 1e3,
                openssl * 1e3, ours / openssl);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("PKI_OPENSSL"))
        setenv("PKI_OPENSSL", PKI_OPENSSL_DEFAULT, 0);
    int iterations = argc > 1 ? std::atoi(argv[1]) : 50;
    if (iterations <= 0)
        iterations = 50;
    testpki::TempDir dir;
    testpki::Issued root = testpki::makeCert({.commonName = "Root", .ca = true});
    testpki::Issued inter = testpki::makeCert({.commonName = "Inter", .ca = true}, &root);
    testpki::Issued leaf = testpki::makeCert({.commonName = "Leaf"}, &inter);
    std::string rootPem = dir.file("root.pem"), interPem = dir.file("inter.pem"),
                leafPem = dir.file("leaf.pem");
    std::string leafKey = dir.file("leaf.key");
    testpki::writePem(rootPem, root.cert.get());
    testpki::writePem(interPem, inter.cert.get());
    testpki::writePem(leafPem, leaf.cert.get());
    testpki::writePemKey(leafKey, leaf.key.get());

    TLyX509 current = leaf.lyx();
    double oursRequest = secondsPerRun(iterations, [&] {
        pkicore::EvpPkeyPtr key = makeLyXKeyPair();
        TLyXReqParams params;
        params.subject = {{"CN", "Bench"}};
        TLyX509Req request;
        TLyXSignedReq signedRequest;
        return key && makeX509Req(key.get(), params, request) == kResultOk &&
               makeSignedReq(request, leaf.key.get(), current, signedRequest) == kResultOk &&
               !signedRequest.der().empty();
    });
    std::string requestDer = dir.file("r.der"), requestKey = dir.file("r.key"),
                signedDer = dir.file("r.rq7");
    double opensslRequest = secondsPerRun(iterations, [&] {
        return testpki::runOpenssl(
                   "req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout " +
                   requestKey + " -subj /CN=Bench -outform DER -out " + requestDer) == 0 &&
               testpki::runOpenssl("cms -sign -binary -nodetach -inform DER -in " + requestDer +
                                   " -signer " + leafPem + " -inkey " + leafKey +
                                   " -outform DER -out " + signedDer) == 0;
    });
    report("key pair + signed request", oursRequest, opensslRequest);

    TCXCertsChain chain;
    chain.add(std::make_unique<TLyX509>(leaf.cert.get()));
    chain.add(std::make_unique<TLyX509>(inter.cert.get()));
    chain.add(std::make_unique<TLyX509>(root.cert.get()));
    double oursVerify = secondsPerRun(iterations, [&] {
        int index = 0;
        return chain.verify(index) == kResultOk;
    });
    double opensslVerify = secondsPerRun(iterations, [&] {
        return testpki::runOpenssl("verify -CAfile " + rootPem + " -untrusted " + interPem + " " +
                                   leafPem) == 0;
    });
    report("verify a chain of three certificates", oursVerify, opensslVerify);
    return 0;
}
