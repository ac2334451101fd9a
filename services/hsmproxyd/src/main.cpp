// hsmproxyd: serves a PKCS#11 module to hsmproxy clients.
#include <cstdio>
#include <string>

#include <pki_version.h>

#include "daemon_options.h"
#include "hsmproxy/rpc/log.h"
#include "listener_process.h"
#include "log.h"
#include "worker_process.h"

namespace {

// The codec's own messages join the daemon's log.
void codecLog(const char* line) {
    std::string text(line);
    if (text.starts_with("WARNING: ")) {
        text.erase(0, 9);
    }
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    hsmproxyd::logMessage(hsmproxyd::LogLevel::warning, "%s", text.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = hsmproxyd::parseDaemonOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "hsmproxyd: %s\n\n%s", error.c_str(),
                     hsmproxyd::daemonUsage().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(hsmproxyd::daemonUsage().c_str(), stdout);
        return 0;
    }
    if (options->version) {
        pkiPrintVersion("hsmproxyd");
        return 0;
    }
    hsmproxyd::configureLog(options->logLevel, options->useSyslog);
    hsmproxy::rpcSetLogHook(codecLog);
    return options->worker ? hsmproxyd::runWorker(*options) : hsmproxyd::runListener(*options);
}
