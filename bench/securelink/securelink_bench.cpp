// Round trips through a loopback connection: query frames written and read by TCClientSocket
// (header peek, sliced reads, CRC on both sides) against a plain length-prefixed client, both
// talking to a plain echo peer; then the serialisation stream's rate for a list of 10 000
// database descriptors with every field present. Prints the frames-per-second ratio (ours / plain)
// per payload size.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <baselib/crc.h>
#include <pkiapi/dbrecords.h>

#include "loopback_peer.h"  // sendAll, recvAll
#include "securelink/castream.h"
#include "securelink/descriptorlist.h"
#include "securelink/query.h"
#include "securelink/settings.h"
#include "securelink/socket.h"

namespace {

// Echoes messages whose first 4 bytes (after `lengthOffset`) give the message length: frames
// (size at offset 4, counting the whole message) or plain records (length at 0, then data).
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
        thread_ = std::thread([this] { serve(); });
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

// withCrc false leaves out the CRC of both ends, to tell the transport's share from the CRC's.
template <bool withCrc>
void BM_SecurelinkFrames(benchmark::State& state) {
    const auto payloadSize = static_cast<unsigned>(state.range(0));
    EchoPeer peer(true);
    TCClientSocket client;
    if (client.connect("127.0.0.1", std::to_string(peer.port()).c_str()) != kResultOk) {
        state.SkipWithError("connect failed");
        return;
    }
    const std::vector<std::uint8_t> payload(payloadSize, 0x5A);
    TCVerdanSocketQuery request;
    TCVerdanSocketQuery answer;
    for (auto _ : state) {
        request.clear();
        request.setData(payload.data(), payloadSize);
        request.data()->control.code = 0x20011;
        if (withCrc) {
            request.init();
        }
        if (client.write(&request.data()->header) != kResultOk ||
            client.readQuery(&answer) != kResultOk || (withCrc && answer.check() != kResultOk)) {
            state.SkipWithError("round trip failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    client.close();
}

void BM_PlainEcho(benchmark::State& state) {
    const auto payloadSize = static_cast<std::size_t>(state.range(0));
    EchoPeer peer(false);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(peer.port());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        state.SkipWithError("connect failed");
        return;
    }
    std::vector<std::uint8_t> message(4 + payloadSize, 0x5A);
    const auto length = static_cast<std::uint32_t>(payloadSize);
    std::memcpy(message.data(), &length, 4);
    std::vector<std::uint8_t> back(message.size());
    for (auto _ : state) {
        if (!sendAll(fd, message.data(), message.size()) ||
            !recvAll(fd, back.data(), back.size())) {
            state.SkipWithError("round trip failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    ::close(fd);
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

BENCHMARK(BM_SecurelinkFrames<true>)->Arg(64)->Arg(65536)->UseRealTime();
BENCHMARK(BM_SecurelinkFrames<false>)->Arg(64)->Arg(65536)->UseRealTime();
BENCHMARK(BM_PlainEcho)->Arg(64)->Arg(65536)->UseRealTime();
BENCHMARK(BM_StreamEncode);
BENCHMARK(BM_StreamDecode);
BENCHMARK(BM_FrameCrc)->Arg(65536);

// Keeps the rates of the runs so that the ratios can be printed after them.
class RateReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto found = run.counters.find("items_per_second");
            if (found == run.counters.end()) {
                continue;
            }
            // The median of repeated runs wins over any single run.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median ||
                (run.run_type == Run::RT_Iteration && !medians.count(run.run_name.str()))) {
                rates[run.run_name.str()] = found->second.value;
            }
            if (median) {
                medians.insert(run.run_name.str());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
    std::set<std::string> medians;
};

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
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* size : {"64", "65536"}) {
        const std::string suffix = std::string("/") + size + "/real_time";
        const double ours = reporter.rates["BM_SecurelinkFrames<true>" + suffix];
        const double transport = reporter.rates["BM_SecurelinkFrames<false>" + suffix];
        const double plain = reporter.rates["BM_PlainEcho" + suffix];
        if (ours > 0 && transport > 0 && plain > 0) {
            std::printf(
                "frames/s ratio (securelink / plain echo), %s-byte payload: %.3f "
                "(without the CRC: %.3f)\n",
                size, ours / plain, transport / plain);
        }
    }
    benchmark::Shutdown();
    return 0;
}
