/*
 * Writes the daemon's log lines to syslog or standard error. configureLog sets the threshold and
 * the target that logMessage reads; both are atomic, so threads may log meanwhile. Until then,
 * messages up to info go to standard error.
 */
#include "log.h"

#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace hsmproxyd {

namespace {

// A level's number is its index in both tables, so their order must follow LogLevel.
constexpr std::array<std::string_view, 4> kLevelNames = {"error", "warning", "info", "debug"};
constexpr std::array<int, 4> kSyslogPriorities = {LOG_ERR, LOG_WARNING, LOG_INFO, LOG_DEBUG};

std::atomic<int> g_threshold{static_cast<int>(LogLevel::info)};
std::atomic<bool> g_syslog{false};

}  // namespace

std::optional<LogLevel> parseLogLevel(std::string_view text) {
    for (size_t i = 0; i < kLevelNames.size(); ++i) {
        if (kLevelNames[i] == text) {
            return static_cast<LogLevel>(i);
        }
    }
    return std::nullopt;
}

std::string_view logLevelName(LogLevel level) {
    return kLevelNames[static_cast<size_t>(level)];
}

void configureLog(LogLevel threshold, bool useSyslog) {
    g_threshold = static_cast<int>(threshold);
    g_syslog = useSyslog;
    if (useSyslog) {
        // openlog keeps the pointer, so the name must outlive the call, as a literal does.
        openlog("hsmproxyd", LOG_PID, LOG_DAEMON);
    }
}

bool logEnabled(LogLevel level) {
    // Smaller is more severe: threshold info (2) passes error (0) and drops debug (3).
    return static_cast<int>(level) <= g_threshold;
}

void logMessage(LogLevel level, const char* format, ...) {
    if (!logEnabled(level)) {
        return;
    }
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const auto index = static_cast<size_t>(level);
    if (g_syslog) {
        // The text is already formatted; used as the format, a percent sign in it would be
        // interpreted again.
        syslog(kSyslogPriorities[index], "%s", text);
        return;
    }
    // One write per line keeps the lines of concurrent threads and processes whole.
    char line[1200];
    const int length = snprintf(line, sizeof line, "hsmproxyd[%d]: %s: %s\n",
                                static_cast<int>(getpid()), kLevelNames[index].data(), text);
    if (length > 0) {
        // snprintf returns the length it wanted, which may exceed the buffer.
        const auto size = std::min(static_cast<size_t>(length), sizeof line - 1);
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line, size);
    }
}

}  // namespace hsmproxyd
