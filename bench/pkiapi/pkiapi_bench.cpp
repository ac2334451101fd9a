// Loading a container and a full key change (two key pairs, two signed requests, the atomic
// write), against `openssl pkcs12` reading the same file and `openssl req -new` making one key
// and request, in the same run. Each openssl run includes its process start, as a user of the
// command line would pay it; the ratios are ours / openssl (below 1: faster).
#include "testpki.h"

#include <pkiapi/pkiapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

constexpr const char* kPassword = "bench-password";

double secondsPerRun(int runs, const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) {
        work();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

}  // namespace

int main() {
    if (std::getenv("PKI_OPENSSL") == nullptr) {
        setenv("PKI_OPENSSL", PKI_OPENSSL_DEFAULT, 1);
    }
    registerPkiApiMessages();
    testpki::TempDir dir;
    testpki::CertSpec caSpec;
    caSpec.ca = true;
    testpki::Issued ca = testpki::makeCert(caSpec);
    testpki::CertSpec spec;
    spec.notAfter = 5L * 86400;
    testpki::Issued holder = testpki::makeCert(spec, &ca);
    TLyX509 cert = holder.lyx();
    TLyX509List others;
    others.addCopy(ca.lyx());
    const std::string path = dir.file("bench.pfx");
    if (LyX_CreateFileContainer(path, kPassword, {holder.key.get(), &cert}, nullptr, others) != 0) {
        std::fprintf(stderr, "cannot make the container\n");
        return 1;
    }
    setenv("PKI_BENCH_PASS", kPassword, 1);
    constexpr int kRuns = 20;

    double ourLoad = secondsPerRun(kRuns, [&] {
        TLyX509Csp csp;
        if (csp.load(path, kPassword) != 0) {
            std::abort();
        }
    });
    double theirLoad = secondsPerRun(kRuns, [&] {
        testpki::runOpenssl("pkcs12 -in " + path + " -passin env:PKI_BENCH_PASS -nodes -out " +
                            dir.file("out.pem"));
    });

    const std::string working = dir.file("change.pfx");
    double ourChange = secondsPerRun(kRuns, [&] {
        std::filesystem::copy_file(path, working,
                                   std::filesystem::copy_options::overwrite_existing);
        TLyX509Csp csp;
        if (csp.load(working, kPassword) != 0 || csp.beginUpdate() != 0 ||
            csp.LyX_ChangeDefaultKeysEx(0, nullptr, nullptr, nullptr, nullptr) != 0 ||
            csp.endUpdate(false) != 0) {
            std::abort();
        }
    });
    double theirChange = secondsPerRun(kRuns, [&] {
        testpki::runOpenssl(
            "req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "
            "/CN=Bench -keyout " +
            dir.file("k.pem") + " -out " + dir.file("r.pem"));
    });

    std::printf("load container:  ours %.2f ms, openssl pkcs12 %.2f ms, ratio %.2f\n",
                ourLoad * 1e3, theirLoad * 1e3, ourLoad / theirLoad);
    std::printf("full key change: ours %.2f ms, openssl req -new %.2f ms, ratio %.2f\n",
                ourChange * 1e3, theirChange * 1e3, ourChange / theirChange);
    return 0;
}
