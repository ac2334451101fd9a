#include "service_process.h"

#include <cstdlib>

namespace {

constexpr auto kReadyTimeout = std::chrono::seconds(30);
const std::string kReadyPrefix = "jcmp-service: ready on http://";

}  // namespace

std::string programFromEnv(const char* variable) {
    const char* value = std::getenv(variable);
    return value ? value : "";
}

bool ServiceProcess::start(const std::string& program, const std::string& dataFolder) {
    if (!program_.start({program, "--listen", "127.0.0.1:0", "--data", dataFolder})) {
        return false;
    }
    const auto line = program_.waitForLine(kReadyPrefix, kReadyTimeout);
    if (!line) {
        const ProgramRun run = program_.stop();
        output_ = run.out + run.err;
        return false;
    }
    output_ = *line;
    const std::string address = line->substr(kReadyPrefix.size());
    const std::size_t colon = address.rfind(':');
    host_ = address.substr(0, colon);
    port_ = std::atoi(address.c_str() + colon + 1);
    return port_ > 0;
}
