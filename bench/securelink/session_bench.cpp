// Authenticated encrypted sessions against plain TCP on the same loopback, in the same run:
//   BM_SessionHandshake     connect, login with the full certificate handshake (both key pairs,
//                           signatures and their checks), logout;
//   BM_SessionOverPlain     encrypted round trips of a TLyXExtClient with the echo server (frames,
//                           GOST both ways, the server's threads and message queue) against a
//                           plain length-prefixed request/response of the same size with a
//                           thread-per-connection echo, for 1 and 64 clients at once. Both sides
//                           are open together and take turns in short blocks; "ratio" is the
//                           median of the blocks' (ours / plain) round trips per second, with its
//                           quartiles, and "ours_rt_s", "plain_rt_s" the medians of the rates;
//   BM_Gost28147            the cipher alone, in MB/s ("MBps").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <pkicore/gostcipher.h>

#include "loopback_peer.h"
#include "plain_client.h"
#include "session_peers.h"

namespace {

void discardLog(TResult /*code*/, const char* /*text*/) {}

SessionPki& identities() {
    static SessionPki* pki = [] {
        // Session start and end lines would flood the report.
        csSetZQ_HLogOutFunc(discardLog);
        auto* made = new SessionPki();
        made->trust();
        return made;
    }();
    return *pki;
}

// Plain length-prefixed echo, one thread per connection.
class PlainEchoServer {
  public:
    PlainEchoServer() {
        thread_ = std::thread([this] {
            while (accepting_.load()) {
                ScopedFd fd = listener_.accept();
                if (fd.get() < 0 || !accepting_.load()) {
                    break;
                }
                workers_.emplace_back([connection = std::move(fd)]() mutable {
                    std::vector<std::uint8_t> message;
                    for (;;) {
                        std::uint32_t length = 0;
                        if (!recvAll(connection.get(), &length, 4)) {
                            return;
                        }
                        message.resize(4 + std::size_t{length});
                        std::memcpy(message.data(), &length, 4);
                        if (!recvAll(connection.get(), message.data() + 4, length) ||
                            !sendAll(connection.get(), message.data(), message.size())) {
                            return;
                        }
                    }
                });
            }
        });
    }
    ~PlainEchoServer() {
        accepting_.store(false);
        ScopedFd wake = connectLoopback(port());
        wake.reset();
        thread_.join();
        for (std::thread& worker : workers_) {
            worker.join();
        }
    }
    std::uint16_t port() const {
        return static_cast<std::uint16_t>(std::stoi(listener_.service()));
    }

  private:
    LoopbackListener listener_;
    std::atomic<bool> accepting_{true};
    std::thread thread_;
    std::vector<std::thread> workers_;
};

class SessionClient {
  public:
    SessionClient(const std::string& address, unsigned size, const SessionIdentity& identity)
        : client_(identity), payload_(size, 'Z') {
        connected_ = client_.connect(0, address.c_str()) == kResultOk;
    }
    bool connected() const { return connected_; }
    bool roundTrip() {
        std::string answer;
        return client_.echo(payload_, answer) == kResultOk && answer.size() == payload_.size();
    }

  private:
    TestClient client_;
    std::string payload_;
    bool connected_ = false;
};

// Threads that each run `trips` round trips of their client per block, all starting together.
template <typename Client>
class Crew {
  public:
    explicit Crew(std::vector<std::unique_ptr<Client>> clients)
        : clients_(std::move(clients)),
          start_(static_cast<std::ptrdiff_t>(clients_.size() + 1)),
          done_(static_cast<std::ptrdiff_t>(clients_.size() + 1)) {
        for (std::size_t i = 0; i < clients_.size(); ++i) {
            threads_.emplace_back([this, i] {
                for (;;) {
                    start_.arrive_and_wait();
                    if (quit_) {
                        return;
                    }
                    for (int trip = 0; trip < trips_; ++trip) {
                        if (!clients_[i]->roundTrip()) {
                            failed_.store(true);
                            break;
                        }
                    }
                    done_.arrive_and_wait();
                }
            });
        }
    }
    ~Crew() {
        quit_ = true;
        start_.arrive_and_wait();
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }
    // Round trips per second of the whole crew for one block; negative after a failure.
    double block(int trips) {
        trips_ = trips;
        const auto begin = std::chrono::steady_clock::now();
        start_.arrive_and_wait();
        done_.arrive_and_wait();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        return failed_.load() ? -1 : static_cast<double>(trips) * clients_.size() / seconds;
    }

  private:
    std::vector<std::unique_ptr<Client>> clients_;
    std::barrier<> start_;
    std::barrier<> done_;
    std::vector<std::thread> threads_;
    int trips_ = 0;
    bool quit_ = false;
    std::atomic<bool> failed_{false};
};

double median(std::vector<double> values, double quantile = 0.5) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(static_cast<double>(values.size() - 1) * quantile)];
}

void BM_SessionHandshake(benchmark::State& state) {
    RunningServer server(identities().server);
    // The container is opened once: its password derivation is not part of a login.
    TestClient client(identities().alice);
    for (auto _ : state) {
        if (client.connect(0, server.address().c_str()) != kResultOk) {
            state.SkipWithError("login failed");
            return;
        }
        client.done();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SessionOverPlain(benchmark::State& state) {
    constexpr int kWarmUpBlocks = 3;
    constexpr int kBlocks = 31;
    const auto size = static_cast<unsigned>(state.range(0));
    const auto clients = static_cast<std::size_t>(state.range(1));
    const int trips = size >= 4096 ? 10 : 50;
    RunningServer server(identities().server);
    server->socketServer()->setSingleConnection(false);
    PlainEchoServer plainServer;
    std::vector<std::unique_ptr<SessionClient>> sessions;
    std::vector<std::unique_ptr<PlainClient>> plains;
    for (std::size_t i = 0; i < clients; ++i) {
        sessions.push_back(std::make_unique<SessionClient>(
            server.address(), size, i % 2 == 0 ? identities().alice : identities().bob));
        plains.push_back(std::make_unique<PlainClient>(plainServer.port(), size));
        if (!sessions.back()->connected() || !plains.back()->connected()) {
            state.SkipWithError("connect failed");
            return;
        }
    }
    Crew<SessionClient> ours(std::move(sessions));
    Crew<PlainClient> plain(std::move(plains));
    std::vector<double> ratios, oursRates, plainRates;
    for (auto _ : state) {
        for (int block = 0; block < kWarmUpBlocks + kBlocks; ++block) {
            const bool oursFirst = block % 2 == 0;
            const double first = oursFirst ? ours.block(trips) : plain.block(trips);
            const double second = oursFirst ? plain.block(trips) : ours.block(trips);
            const double oursRate = oursFirst ? first : second;
            const double plainRate = oursFirst ? second : first;
            if (oursRate <= 0 || plainRate <= 0) {
                state.SkipWithError("round trip failed");
                return;
            }
            if (block >= kWarmUpBlocks) {
                ratios.push_back(oursRate / plainRate);
                oursRates.push_back(oursRate);
                plainRates.push_back(plainRate);
            }
        }
    }
    state.counters["ratio"] = median(ratios);
    state.counters["q1"] = median(ratios, 0.25);
    state.counters["q3"] = median(ratios, 0.75);
    state.counters["ours_rt_s"] = median(oursRates);
    state.counters["plain_rt_s"] = median(plainRates);
}

void BM_Gost28147(benchmark::State& state) {
    const TCSBaseKey workKey(std::string(32, '\x11').data(), 32);
    const std::uint8_t gamma[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    TLyXG28147Verdan cipher;
    if (cipher.init(kLyXAlgG28147, workKey, kLyXEncrypt, gamma, TLyXChannel::clientToServer) !=
        kResultOk) {
        state.SkipWithError("init failed");
        return;
    }
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(state.range(0)), 0x5A);
    for (auto _ : state) {
        cipher.transform(buffer.data(), buffer.size());
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
    state.counters["MBps"] = benchmark::Counter(
        static_cast<double>(state.iterations() * buffer.size()) / 1e6, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SessionHandshake)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SessionOverPlain)
    ->Args({64, 1})
    ->Args({65536, 1})
    ->Args({64, 64})
    ->Args({65536, 64})
    ->Iterations(1)
    ->Repetitions(1)
    ->UseRealTime();
BENCHMARK(BM_Gost28147)->Arg(65536);

}  // namespace
