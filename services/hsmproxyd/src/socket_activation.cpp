#include "socket_activation.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "whole_number.h"

namespace hsmproxyd {

namespace {

template <typename Number>
std::optional<Number> numberVariable(const char* name) {
    const char* text = std::getenv(name);
    if (text == nullptr) {
        return std::nullopt;
    }
    Number number{};
    if (!parseWholeNumber(std::string_view(text), number)) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

std::optional<int> takeActivatedSocket(std::string& error) {
    const auto pid = numberVariable<pid_t>("LISTEN_PID");
    const auto count = numberVariable<int>("LISTEN_FDS");
    unsetenv("LISTEN_PID");
    unsetenv("LISTEN_FDS");
    unsetenv("LISTEN_FDNAMES");
    if (!pid || *pid != getpid() || !count || *count == 0) {
        return std::nullopt;
    }
    if (*count != 1) {
        error = "systemd passed " + std::to_string(*count) + " sockets; hsmproxyd serves one";
        return std::nullopt;
    }
    return kFirstActivatedFd;
}

}  // namespace hsmproxyd
