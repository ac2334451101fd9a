#include "daemon_options.h"

#include <string_view>

#include "whole_number.h"

namespace hsmproxyd {

std::optional<DaemonOptions> parseDaemonOptions(int argc, const char* const* argv,
                                                std::string& error) {
    DaemonOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (name == "--help" || name == "-h") {
            options.help = true;
            return options;
        }
        if (name == "--version") {
            options.version = true;
            return options;
        }
        if (name == "--syslog") {
            options.useSyslog = true;
            continue;
        }
        if (name == "--worker") {
            options.worker = true;
            continue;
        }
        if (i + 1 >= argc) {
            error = "option " + std::string(name) + " needs a value";
            return std::nullopt;
        }
        const std::string_view value = argv[++i];
        if (name == "--module") {
            options.modulePath = value;
        } else if (name == "--listen") {
            options.listenAddress = value;
        } else if (name == "--psk-file") {
            options.pskFile = value;
        } else if (name == "--log-level") {
            const auto level = parseLogLevel(value);
            if (!level) {
                error = "unknown log level: " + std::string(value);
                return std::nullopt;
            }
            options.logLevel = *level;
        } else if (name == "--max-frame") {
            if (!parseWholeNumber(value, options.maxFrameSize) ||
                options.maxFrameSize < kMinMaxFrameSize ||
                options.maxFrameSize > kDefaultMaxFrameSize) {
                error = "--max-frame needs a number of bytes from " +
                        std::to_string(kMinMaxFrameSize) + " to " +
                        std::to_string(kDefaultMaxFrameSize);
                return std::nullopt;
            }
        } else if (name == "--worker-linger") {
            if (!parseWholeNumber(value, options.workerLingerSeconds) ||
                options.workerLingerSeconds < 0) {
                error = "--worker-linger needs a number of seconds";
                return std::nullopt;
            }
        } else if (name == "--spin-us") {
            if (!parseWholeNumber(value, options.spinMicroseconds) ||
                options.spinMicroseconds < 0 || options.spinMicroseconds > 10000) {
                error = "--spin-us needs a number of microseconds up to 10000";
                return std::nullopt;
            }
        } else {
            error = "unknown option: " + std::string(name);
            return std::nullopt;
        }
    }
    if (options.modulePath.empty()) {
        error = "--module is required";
        return std::nullopt;
    }
    if (!options.worker && options.listenAddress.empty()) {
        error = "--listen is required";
        return std::nullopt;
    }
    return options;
}

std::string daemonUsage() {
    return "Usage: hsmproxyd --module PATH --listen ADDRESS [--psk-file FILE] [options]\n"
           "\n"
           "Serves the PKCS#11 module PATH to hsmproxy clients.\n"
           "\n"
           "  --module PATH        PKCS#11 module to load (one instance per client application)\n"
           "  --listen ADDRESS     a local socket path (created owner-only), tcp://host:port or\n"
           "                       tls://host:port; port 0 picks a free port\n"
           "  --psk-file FILE      TLS pre-shared key file (lines identity:hexkey; the first line\n"
           "                       with a colon is used); required for tls://\n"
           "  --log-level LEVEL    error, warning, info (default) or debug (every call)\n"
           "  --syslog             log to the system log instead of standard error\n"
           "  --max-frame BYTES    largest frame accepted or sent (default and most 16777216)\n"
           "  --worker-linger SEC  how long an application's worker outlives its last\n"
           "                       connection (default 10)\n"
           "  --spin-us USEC       the longest a connection polls for its next request\n"
           "                       before it sleeps (default 50; 0 never polls)\n"
           "  --help               this text\n"
           "  --version            the program's version\n"
           "\n"
           "When listening, prints \"hsmproxyd: ready on ADDRESS\" on standard output with the\n"
           "real address. SIGTERM or SIGINT stops it and its workers and removes the socket.\n"
           "\n"
           "Exit status: 0 after SIGTERM or SIGINT, 1 when the module or the listening socket\n"
           "fails, 2 for a wrong command line, address or key file.\n";
}

}  // namespace hsmproxyd
