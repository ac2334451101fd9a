#include "hsmproxy/rpc/log.h"

#include <syslog.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace hsmproxy {
namespace {

constexpr char kPrefix[] = "WARNING";
constexpr size_t kMaxLine = 1023;

std::atomic<rpc_log_hook> log_hook{nullptr};

}  // namespace

void rpc_log(const char* format, ...) {
    char line[kMaxLine + 1];
    int prefix = std::snprintf(line, sizeof line, "%s: ", kPrefix);
    va_list args;
    va_start(args, format);
    // Leave room for the line feed.
    std::vsnprintf(line + prefix, sizeof line - prefix - 1, format, args);
    va_end(args);
    std::strcat(line, "\n");

    if (rpc_log_hook hook = log_hook.load()) {
        hook(line);
        return;
    }
    syslog(LOG_WARNING, "%s", line);
}

void rpc_set_log_hook(rpc_log_hook hook) {
    log_hook.store(hook);
}

}  // namespace hsmproxy
