/*
 * Formats a warning into one line on the stack and hands it to the installed hook, or to syslog
 * when there is none.
 */
#include "hsmproxy/rpc/log.h"

#include <syslog.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace hsmproxy {
namespace {

constexpr char kPrefix[] = "WARNING";
// Counts prefix and line feed but not the terminator; longer messages are cut.
constexpr size_t kMaxLine = 1023;

std::atomic<RpcLogHook> g_logHook{nullptr};

}  // namespace

void rpcLog(const char* format, ...) {
    char line[kMaxLine + 1];
    int prefix = std::snprintf(line, sizeof line, "%s: ", kPrefix);
    va_list args;
    va_start(args, format);
    // Leave room for the line feed.
    std::vsnprintf(line + prefix, sizeof line - prefix - 1, format, args);
    va_end(args);
    std::strcat(line, "\n");

    if (RpcLogHook hook = g_logHook.load()) {
        // The line lives on this stack frame, so a hook must copy what it keeps.
        hook(line);
        return;
    }
    syslog(LOG_WARNING, "%s", line);
}

void rpcSetLogHook(RpcLogHook hook) {
    g_logHook.store(hook);
}

}  // namespace hsmproxy
