// Round trips through a loopback connection: query frames written and read by TCClientSocket
// (header peek, sliced reads, CRC on both sides) against a plain length-prefixed client, both
// talking to a plain echo peer; then the serialisation stream's rate for a list of 10 000
// database descriptors with every field present. BM_FramesOverPlain gives the frames-per-second
// ratio (ours / plain) per payload size.
//
// Both clients send a message prepared once: the plain one its length and data, ours a frame
// whose payload was set once and whose control block and CRC are made anew for every query. The
// client and the peer run on the same two processors in every case (the last two the process may
// use), so that the ratio does not depend on where the scheduler happened to put them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <baselib/crc.h>
#include <pkiapi/dbrecords.h>

#include "loopback_peer.h"  // sendAll, recvAll
#include "plain_client.h"
#include "securelink/castream.h"
#include "securelink/descriptorlist.h"
#include "securelink/query.h"
#include "securelink/settings.h"
#include "securelink/socket.h"

namespace {

// Pins the calling thread to the `which`-th processor from the end of those the process was
// allowed at start (none when it has only one); the first processors take most interrupts.
void pinToProcessor(unsigned which) {
    static const cpu_set_t allowed = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        sched_getaffinity(0, sizeof set, &set);
        return set;
    }();
    if (CPU_COUNT(&allowed) < 2) {
        return;
    }
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu) {
        if (CPU_ISSET(cpu, &allowed) && which-- == 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            pthread_setaffinity_np(pthread_self(), sizeof one, &one);
            return;
        }
    }
}

// Echoes messages that carry their own length: frames (size at offset 4, counting the whole
// message) or plain records (length at 0, then data).
class EchoPeer {
  public:
    explicit EchoPeer(bool frames) : frames_(frames) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        ::listen(listener_, 1);
        thread_ = std::thread([this] {
            pinToProcessor(1);
            serve();
        });
    }
    ~EchoPeer() {
        thread_.join();
        ::close(listener_);
    }
    std::uint16_t port() const { return port_; }

  private:
    void serve() {
        const int fd = ::accept(listener_, nullptr, nullptr);
        std::vector<std::uint8_t> message;
        for (;;) {
            std::uint8_t head[8];
            const std::size_t headSize = frames_ ? 8 : 4;
            if (!recvAll(fd, head, headSize)) {
                break;
            }
            std::uint32_t length = 0;
            std::memcpy(&length, head + (frames_ ? 4 : 0), 4);
            const std::size_t total = frames_ ? length : 4 + static_cast<std::size_t>(length);
            message.resize(total);
            std::memcpy(message.data(), head, headSize);
            if (!recvAll(fd, message.data() + headSize, total - headSize) ||
                !sendAll(fd, message.data(), total)) {
                break;
            }
        }
        ::close(fd);
    }

    bool frames_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

// Our client: a frame whose payload is set once; every query gets a new control block and, unless
// withCrc is false, its CRC, and the answer is read with the header peek and checked (its CRC
// computed piece by piece as it arrives).
class FrameClient {
  public:
    FrameClient(std::uint16_t port, unsigned payloadSize, bool withCrc) : withCrc_(withCrc) {
        connected_ = client_.connect("127.0.0.1", std::to_string(port).c_str()) == kResultOk;
        const std::vector<std::uint8_t> payload(payloadSize, 0x5A);
        request_.setData(payload.data(), payloadSize);
    }
    bool connected() const { return connected_; }
    bool roundTrip() {
        request_.data()->control.code = 0x20011;
        request_.data()->control.flags = ++sequence_;
        if (withCrc_) {
            request_.init();
        }
        if (client_.write(&request_.data()->header) != kResultOk) {
            return false;
        }
        return (withCrc_ ? client_.readCheckedQuery(&answer_) : client_.readQuery(&answer_)) ==
               kResultOk;
    }

  private:
    bool withCrc_;
    bool connected_ = false;
    TCClientSocket client_;
    TCVerdanSocketQuery request_;
    TCVerdanSocketQuery answer_;
    std::uint32_t sequence_ = 0;
};

template <typename Client>
void runRoundTrips(benchmark::State& state, Client& client) {
    if (!client.connected()) {
        state.SkipWithError("connect failed");
        return;
    }
    for (auto _ : state) {
        if (!client.roundTrip()) {
            state.SkipWithError("round trip failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// withCrc false leaves out the CRC of both ends, to tell the transport's share from the CRC's.
template <bool withCrc>
void BM_SecurelinkFrames(benchmark::State& state) {
    EchoPeer peer(true);
    pinToProcessor(0);
    FrameClient client(peer.port(), static_cast<unsigned>(state.range(0)), withCrc);
    runRoundTrips(state, client);
}

void BM_PlainEcho(benchmark::State& state) {
    EchoPeer peer(false);
    pinToProcessor(0);
    PlainClient client(peer.port(), static_cast<unsigned>(state.range(0)));
    runRoundTrips(state, client);
}

// A descriptor with every field present: the caption and the texts, the numbers, the fixed
// fields and a small attached block.
std::unique_ptr<TLyXDBDescriptor> fullDescriptor(unsigned index) {
    auto d = std::make_unique<TLyXDBDescriptor>();
    d->objectClass = 2;
    const std::string text = "Объект " + std::to_string(index);
    for (const std::uint32_t bit :
         {lyxFldCaption, lyxFldText2, lyxFldText3, lyxFldText4, lyxFldText5, lyxFldText6,
          lyxFldText7, lyxFldText8, lyxFldText9, lyxFldText10, lyxFldSerial, lyxFldText12, lyxFldId,
          lyxFldIssuerId, lyxFldText15, lyxFldText16, lyxFldText17, lyxFldText18}) {
        d->setText(bit, text);
    }
    for (const std::uint32_t bit : {lyxFldDate1, lyxFldDate2, lyxFldValue, lyxFldDateTime,
                                    lyxFldStatus, lyxFldRevReason, lyxFldFlags, lyxFldProfileId}) {
        d->setNumber(bit, static_cast<std::int32_t>(index));
    }
    d->maskA |= lyxFldFixed1 | lyxFldFixed2 | lyxFldFixed3 | lyxFldFixed4 | lyxFldData;
    d->maskB |= lyxFldBFixed5 | lyxFldBFixed6;
    d->data.assign(16, 0x42);
    return d;
}

constexpr unsigned kDescriptors = 10000;

TLyXDBDescriptorList& descriptors() {
    static TLyXDBDescriptorList list(kDescriptors);
    if (list.empty()) {
        for (unsigned i = 0; i < kDescriptors; ++i) {
            list.add(fullDescriptor(i));
        }
    }
    return list;
}

void BM_StreamEncode(benchmark::State& state) {
    TLyXDBDescriptorList& list = descriptors();
    TCCAStream stream;
    for (auto _ : state) {
        stream.reset();
        if (list.write(stream) != kDescriptors) {
            state.SkipWithError("encode failed");
            return;
        }
        benchmark::DoNotOptimize(stream.data());
    }
    state.SetItemsProcessed(state.iterations() * kDescriptors);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

void BM_StreamDecode(benchmark::State& state) {
    TCCAStream stream;
    descriptors().write(stream);
    for (auto _ : state) {
        stream.seek(0);
        TLyXDBDescriptorList back(kDescriptors);
        if (back.read(stream) != kDescriptors) {
            state.SkipWithError("decode failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kDescriptors);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

// The frame CRC alone, as each end computes it once per 64-KiB frame.
void BM_FrameCrc(benchmark::State& state) {
    const std::vector<std::uint8_t> frame(static_cast<std::size_t>(state.range(0)) + 28, 0x5A);
    for (auto _ : state) {
        benchmark::DoNotOptimize(zCrc32(frame.data(), frame.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
}

// Seconds for `trips` round trips, or a negative value when one failed.
template <typename Client>
double secondsFor(Client& client, int trips) {
    const auto start = std::chrono::steady_clock::now();
    for (int trip = 0; trip < trips; ++trip) {
        if (!client.roundTrip()) {
            return -1;
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Our frames per second over the plain client's, taken block by block: both clients are open at
// once, on the same two processors, and take turns in short blocks, so a change of the machine's
// load moves both sides of a block alike. Reports the median of the block ratios and its
// quartiles. withCrc false leaves out the CRC of both ends, to tell the transport's share from
// the CRC's.
template <bool withCrc>
void BM_FramesOverPlain(benchmark::State& state) {
    constexpr int kWarmUpBlocks = 10;
    constexpr int kBlocks = 201;
    const auto payloadSize = static_cast<unsigned>(state.range(0));
    const int trips = payloadSize >= 4096 ? 40 : 100;
    EchoPeer framePeer(true);
    EchoPeer plainPeer(false);
    pinToProcessor(0);
    FrameClient ours(framePeer.port(), payloadSize, withCrc);
    PlainClient plain(plainPeer.port(), payloadSize);
    if (!ours.connected() || !plain.connected()) {
        state.SkipWithError("connect failed");
        return;
    }
    std::vector<double> ratios;
    for (auto _ : state) {
        for (int block = 0; block < kWarmUpBlocks + kBlocks; ++block) {
            // Each side goes first every other block.
            double oursSeconds = 0;
            double plainSeconds = 0;
            if (block % 2 == 0) {
                oursSeconds = secondsFor(ours, trips);
                plainSeconds = secondsFor(plain, trips);
            } else {
                plainSeconds = secondsFor(plain, trips);
                oursSeconds = secondsFor(ours, trips);
            }
            if (oursSeconds <= 0 || plainSeconds <= 0) {
                state.SkipWithError("round trip failed");
                return;
            }
            if (block >= kWarmUpBlocks) {
                ratios.push_back(plainSeconds / oursSeconds);
            }
        }
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio"] = ratios[ratios.size() / 2];
    state.counters["q1"] = ratios[ratios.size() / 4];
    state.counters["q3"] = ratios[ratios.size() * 3 / 4];
}

BENCHMARK(BM_SecurelinkFrames<true>)->Arg(64)->Arg(65536)->UseRealTime();
BENCHMARK(BM_SecurelinkFrames<false>)->Arg(64)->Arg(65536)->UseRealTime();
BENCHMARK(BM_PlainEcho)->Arg(64)->Arg(65536)->UseRealTime();
BENCHMARK(BM_FramesOverPlain<true>)->Arg(64)->Arg(65536)->Iterations(1)->Repetitions(1);
BENCHMARK(BM_FramesOverPlain<false>)->Arg(64)->Arg(65536)->Iterations(1)->Repetitions(1);
BENCHMARK(BM_StreamEncode);
BENCHMARK(BM_StreamDecode);
BENCHMARK(BM_FrameCrc)->Arg(65536);

}  // namespace

int main(int argc, char** argv) {
    // Repeated and interleaved runs by default: the machine is shared, medians are steadier.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    std::string aggregatesOnly = "--benchmark_report_aggregates_only=true";
    if (argc == 1) {
        args.insert(args.end(), {repetitions.data(), interleaving.data(), aggregatesOnly.data()});
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
