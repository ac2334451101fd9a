// The same PKCS#11 operations on SoftHSM2 directly and through libhsmproxy.so + hsmproxyd over a
// local socket, in one process and one run, and a bare 4-byte ping-pong over a local socket as
// the floor of one remote call. Beside each rate it counts the processor time per call of this
// process and of the daemon's processes together (`cpu_us`). Prints the ratios at the end.
//
// On a shared machine the load of others moves the rates by more than the differences looked
// for; run it as
//   hsmproxy_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// and the ratios are taken from the medians of repetitions spread over the whole run.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pkcs11_backend.h"
#include "process_stats.h"
#include "token_objects.h"
#include "tools.h"

namespace {

using pkcs11test::Backend;
using pkcs11test::Pkcs11Backend;

// This is both the number of sessions opened per backend and the largest thread count registered,
// so indexing the sessions by thread stays in range. The table in printRatios() spells the count
// out as "threads:8": with another value here those lines would find no rates and drop out.
constexpr int kMaxThreads = 8;

// One backend with its keys and a logged-in session per benchmark thread.
struct Target {
    std::unique_ptr<Pkcs11Backend> backend;
    std::vector<CK_SESSION_HANDLE> sessions;
    pkcs11test::KeyPair rsa;
    pkcs11test::KeyPair ec;

    // The keys are made through the first session and then used from the sessions of the other
    // threads too. They leave one RSA and one EC private key per backend, the two that
    // BM_FindPrivateKeys() insists on. False means that the backend or a key pair could not be
    // made, and main() then gives up.
    bool prepare(Backend kind) {
        backend = std::make_unique<Pkcs11Backend>(kind);
        if (!backend->error().empty()) {
            std::fprintf(stderr, "%s: %s\n", pkcs11test::backendName(kind).c_str(),
                         backend->error().c_str());
            return false;
        }
        for (int i = 0; i < kMaxThreads; ++i) {
            sessions.push_back(backend->openSession(true));
        }
        return generateRsaKeyPair(backend->f(), sessions[0], 2048, rsa) == CKR_OK &&
               generateEcKeyPair(backend->f(), sessions[0], ec) == CKR_OK;
    }
};

// Filled by main() before a benchmark runs and looked up with at() from the benchmark threads
// afterwards, which is why there is no lock.
std::map<Backend, Target> g_targets;
int g_echoSocket = -1;

// Processor time so far of this process (the direct module runs in it) and of every daemon
// process (the proxied calls' other half).
double processorSeconds() {
    timespec own{};
    // This clock adds up the threads of the whole process, so one thread can read it for the
    // others.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &own);
    double total = static_cast<double>(own.tv_sec) + static_cast<double>(own.tv_nsec) * 1e-9;
    for (const auto& [kind, target] : g_targets) {
        if (target.backend->proxied()) {
            total += pkcs11test::treeProcessorSeconds(target.backend->daemon().pid());
        }
    }
    return total;
}

// Runs in the forked child and does not return. The loop ends when the parent closes its end, as
// recv() then gives 0 instead of 4.
void echoServer(int socket) {
    unsigned char message[4];
    while (recv(socket, message, sizeof message, MSG_WAITALL) == sizeof message) {
        if (send(socket, message, sizeof message, MSG_NOSIGNAL) != sizeof message) {
            break;
        }
    }
    // Not exit(): that would run the exit handlers and flush the output buffers the child
    // inherited from the parent.
    _exit(0);
}

// One message is under way at a time, so the rate is that of full round trips, each with a wake-up
// of the other process.
void BM_PingPongFloor(benchmark::State& state) {
    unsigned char message[4] = {1, 2, 3, 4};
    for (auto _ : state) {
        send(g_echoSocket, message, sizeof message, MSG_NOSIGNAL);
        recv(g_echoSocket, message, sizeof message, MSG_WAITALL);
    }
    state.SetItemsProcessed(state.iterations());
}

// Times one operation, a callable that gets the function list, the thread's session and the target
// and returns a CK_RV. The first code other than CKR_OK ends the run with an error, and
// RateReporter then leaves that run out of the ratios.
template <typename Operation>
void runOn(benchmark::State& state, Backend kind, Operation&& operation) {
    Target& target = g_targets.at(kind);
    CK_FUNCTION_LIST* f = target.backend->f();
    // A PKCS#11 session holds one signature or search at a time. Threads sharing one would get
    // CKR_OPERATION_ACTIVE from each other's Init calls.
    const CK_SESSION_HANDLE session = target.sessions[static_cast<size_t>(state.thread_index())];
    // The first thread counts for all: the sum over the threads is divided by all their calls.
    const bool counting = state.thread_index() == 0;
    // The library makes its threads wait for each other at the start and at the end of the loop. A
    // reading before the loop and one after it on the first thread therefore enclose the calls of
    // the other threads as well.
    const double before = counting ? processorSeconds() : 0;
    for (auto _ : state) {
        if (const CK_RV rv = operation(f, session, target); rv != CKR_OK) {
            state.SkipWithError(("PKCS#11 error " + pkcs11test::rvName(rv)).c_str());
            break;
        }
    }
    const double spent = counting ? processorSeconds() - before : 0;
    // The other threads add 0 here. With 8 threads making 1000 calls each and 0.4 s spent, the
    // counter shows 400000 / 8000 = 50 us per call.
    state.counters["cpu_us"] = benchmark::Counter(spent * 1e6, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations());
}

void BM_GetInfo(benchmark::State& state, Backend kind) {
    runOn(state, kind, [](CK_FUNCTION_LIST* f, CK_SESSION_HANDLE, Target&) {
        CK_INFO info{};
        return f->C_GetInfo(&info);
    });
}

void BM_GenerateRandom32(benchmark::State& state, Backend kind) {
    runOn(state, kind, [](CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session, Target&) {
        CK_BYTE random[32];
        return f->C_GenerateRandom(session, random, sizeof random);
    });
}

void BM_FindPrivateKeys(benchmark::State& state, Backend kind) {
    runOn(state, kind, [](CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session, Target&) {
        CK_OBJECT_CLASS privateKey = CKO_PRIVATE_KEY;
        CK_ATTRIBUTE byClass{CKA_CLASS, &privateKey, sizeof privateKey};
        // Room for more than the two keys expected, so that a surplus key shows up in the count
        // instead of being cut off.
        CK_OBJECT_HANDLE found[8];
        CK_ULONG count = 0;
        CK_RV rv = f->C_FindObjectsInit(session, &byClass, 1);
        if (rv == CKR_OK) {
            rv = f->C_FindObjects(session, found, 8, &count);
        }
        // Called after a failed C_FindObjects too: a search left open would make the next
        // C_FindObjectsInit on this session fail.
        const CK_RV final = f->C_FindObjectsFinal(session);
        // The first error wins, then a wrong count, then the result of the final call. A search
        // that succeeds but finds one key gives CKR_GENERAL_ERROR, so a wrong answer is not timed
        // as a good one.
        return rv != CKR_OK ? rv : count == 2 ? final : CKR_GENERAL_ERROR;
    });
}

// C_Sign ends the operation, so a signature takes both calls, two round trips when proxied. The
// mechanism comes by value because C_SignInit wants a pointer to a modifiable one.
CK_RV signOnce(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session, CK_MECHANISM mechanism,
               CK_OBJECT_HANDLE key, CK_ULONG expectedLength) {
    static const CK_BYTE digest[32] = {1, 2, 3};
    CK_BYTE signature[512];
    // Goes in as the size of the buffer and comes back as the length of the signature.
    CK_ULONG length = sizeof signature;
    CK_RV rv = f->C_SignInit(session, &mechanism, key);
    if (rv == CKR_OK) {
        rv = f->C_Sign(session, const_cast<CK_BYTE*>(digest), sizeof digest, signature, &length);
    }
    return rv == CKR_OK && length != expectedLength ? CKR_GENERAL_ERROR : rv;
}

void BM_SignRsa2048(benchmark::State& state, Backend kind) {
    runOn(state, kind, [](CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session, Target& target) {
        // An RSA signature is as long as the modulus: 2048 / 8 = 256 bytes. This mechanism hashes
        // the 32 bytes itself before signing.
        return signOnce(f, session, {CKM_SHA256_RSA_PKCS, nullptr, 0}, target.rsa.privateKey, 256);
    });
}

void BM_SignEcdsaP256(benchmark::State& state, Backend kind) {
    runOn(state, kind, [](CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session, Target& target) {
        // CKM_ECDSA signs the given digest as it is and returns r and s side by side, 32 + 32 = 64
        // bytes for P-256.
        return signOnce(f, session, {CKM_ECDSA, nullptr, 0}, target.ec.privateKey, 64);
    });
}

// Console output plus the rates, for the ratios.
class RateReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // Single repetitions share one name, so the last of them overwrites the others; the
        // aggregates have names of their own, such as one ending in "_median".
        for (const auto& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            if (const auto found = run.counters.find("items_per_second");
                found != run.counters.end()) {
                rates[run.benchmark_name()] = found->second.value;
            }
            if (const auto found = run.counters.find("cpu_us"); found != run.counters.end()) {
                processor[run.benchmark_name()] = found->second.value;
            }
        }
    }
    std::map<std::string, double> rates;
    std::map<std::string, double> processor;
};

void printRatios(const std::map<std::string, double>& rates,
                 const std::map<std::string, double>& processor) {
    // With --benchmark_repetitions the median of the repetitions stands for the benchmark.
    auto median = [](const std::map<std::string, double>& values, const std::string& name) {
        for (const std::string& key : {name + "_median", name}) {
            if (const auto found = values.find(key); found != values.end()) {
                return found->second;
            }
        }
        // Zero stands for a benchmark that was filtered out or failed; the callers test for it
        // before they divide.
        return 0.0;
    };
    auto rate = [&](const std::string& name) { return median(rates, name); };
    // UseRealTime() puts "/real_time" into the name, and Threads() adds "/threads:N", even for one
    // thread. The names looked up here have to follow that.
    const double floor = rate("PingPongFloor/real_time");
    std::printf("\nRatios (proxied over a local socket against direct, and the floor):\n");
    if (floor > 0) {
        std::printf("  ping-pong floor: %.1f us per round trip\n", 1e6 / floor);
    }
    struct Line {
        const char* name;
        // Used as a printf format with one %s for the backend. "Direct" and "LocalSocket" have to
        // be what backendName() returns, since main() builds the registered names from it.
        std::string run;  // the benchmark's name after the backend
        bool againstFloor;
        const char* target;
    } lines[] = {
        {"C_GetInfo, cost / ping-pong floor", "GetInfo/%s/real_time", true, "<= 1.3"},
        {"C_GenerateRandom(32), cost / floor", "GenerateRandom32/%s/real_time", true, ""},
        {"find private keys (3 calls), cost / floor", "FindPrivateKeys/%s/real_time", true, ""},
        {"RSA-2048 sign, 1 thread, proxy / direct", "SignRsa2048/%s/real_time/threads:1", false,
         ">= 0.95"},
        {"ECDSA P-256 sign, 1 thread, proxy / direct", "SignEcdsaP256/%s/real_time/threads:1",
         false, ">= 0.65"},
        {"RSA-2048 sign, 8 threads, proxy / direct", "SignRsa2048/%s/real_time/threads:8", false,
         ">= 0.9"},
        {"ECDSA P-256 sign, 8 threads, proxy / direct", "SignEcdsaP256/%s/real_time/threads:8",
         false, ">= 0.6"},
    };
    for (const auto& line : lines) {
        auto named = [&](const std::map<std::string, double>& values, const char* backend) {
            char text[128];
            std::snprintf(text, sizeof text, line.run.c_str(), backend);
            return median(values, text);
        };
        const double direct = named(rates, "Direct");
        const double proxied = named(rates, "LocalSocket");
        if (direct <= 0 || proxied <= 0) {
            continue;
        }
        if (line.againstFloor && floor > 0) {
            // Costs are the inverse of rates, so the floor's rate goes on top. With 50000 round
            // trips and 40000 proxied calls per second the cost is 50000 / 40000 = 1.25 floors.
            std::printf("  %-46s %6.2f  (proxy/direct %.3f)  target %s\n", line.name,
                        floor / proxied, proxied / direct, line.target);
        } else {
            std::printf("  %-46s %6.3f  target %s\n", line.name, proxied / direct, line.target);
        }
        const double directProcessor = named(processor, "Direct");
        const double proxiedProcessor = named(processor, "LocalSocket");
        if (directProcessor > 0) {
            std::printf("  %-46s %6.1f us direct, %6.1f us proxied (%.2fx)\n",
                        "  processor per call", directProcessor, proxiedProcessor,
                        proxiedProcessor / directProcessor);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto missing = pkcs11test::missingTools(); !missing.empty()) {
        std::fprintf(stderr, "hsmproxy_bench: %s\n", missing.c_str());
        return 1;
    }
    // The echo peer first, while this process has no threads.
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
        return 1;
    }
    const pid_t echo = fork();
    if (echo == 0) {
        // Each side closes the end it does not use. If the child kept a copy of the parent's end,
        // it would not see the end of the stream when the parent closes its own.
        close(pair[0]);
        echoServer(pair[1]);
    }
    close(pair[1]);
    g_echoSocket = pair[0];

    for (const Backend kind : {Backend::direct, Backend::local}) {
        if (!g_targets[kind].prepare(kind)) {
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    // Wall-clock time, because the caller sleeps while the other process works; rates from its own
    // processor time would leave that half out.
    benchmark::RegisterBenchmark("PingPongFloor", BM_PingPongFloor)->UseRealTime();
    // Each operation directly and then proxied, so that the two of a ratio run close together.
    using Operation = void (*)(benchmark::State&, Backend);
    const std::pair<const char*, Operation> single[] = {{"GetInfo", BM_GetInfo},
                                                        {"GenerateRandom32", BM_GenerateRandom32},
                                                        {"FindPrivateKeys", BM_FindPrivateKeys}};
    const std::pair<const char*, Operation> signing[] = {{"SignRsa2048", BM_SignRsa2048},
                                                         {"SignEcdsaP256", BM_SignEcdsaP256}};
    for (const auto& [name, operation] : single) {
        for (const Backend kind : {Backend::direct, Backend::local}) {
            const std::string full = std::string(name) + "/" + pkcs11test::backendName(kind);
            benchmark::RegisterBenchmark(full.c_str(), operation, kind)->UseRealTime();
        }
    }
    for (const auto& [name, operation] : signing) {
        for (const int threads : {1, kMaxThreads}) {
            for (const Backend kind : {Backend::direct, Backend::local}) {
                const std::string full = std::string(name) + "/" + pkcs11test::backendName(kind);
                benchmark::RegisterBenchmark(full.c_str(), operation, kind)
                    ->UseRealTime()
                    ->Threads(threads);
            }
        }
    }
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter.rates, reporter.processor);
    benchmark::Shutdown();

    // Ends the backends here, while main() is still running, and not among the static destructors.
    g_targets.clear();
    // This ends the echo loop in the child, so it has to come before waitpid(), which would
    // otherwise wait for ever.
    close(g_echoSocket);
    waitpid(echo, nullptr, 0);
    return 0;
}
