// The daemon's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hsmproxy/rpc/protocol.h"
#include "log.h"

namespace hsmproxyd {

// The largest frame either side may send; a request above it closes the connection. The module
// never sends nor accepts more than the protocol's limit, so that is also the most it may be.
inline constexpr std::uint32_t kDefaultMaxFrameSize = hsmproxy::kRpcMaxFrameSize;
inline constexpr std::uint32_t kMinMaxFrameSize = 4096;
inline constexpr int kDefaultWorkerLingerSeconds = 10;
inline constexpr int kDefaultSpinMicroseconds = 50;

struct DaemonOptions {
    std::string modulePath;
    std::string listenAddress;
    std::string pskFile;
    LogLevel logLevel = LogLevel::info;
    bool useSyslog = false;
    std::uint32_t maxFrameSize = kDefaultMaxFrameSize;
    int workerLingerSeconds = kDefaultWorkerLingerSeconds;
    // How long a connection's thread stays awake for the next request before it blocks.
    int spinMicroseconds = kDefaultSpinMicroseconds;
    bool help = false;
    bool version = false;
    // Internal: the process serves one application identifier on the control socket at fd 3.
    bool worker = false;
};

std::optional<DaemonOptions> parseDaemonOptions(int argc, const char* const* argv,
                                                std::string& error);

// What --help prints.
std::string daemonUsage();

}  // namespace hsmproxyd
