// The daemon's log: standard error by default, the system log on request.
//
// Every process of the daemon (the listener and its workers) writes through here; a line carries
// the process id so that the workers' lines can be told apart.
#pragma once

#include <optional>
#include <string_view>

namespace hsmproxyd {

enum class LogLevel { error = 0, warning = 1, info = 2, debug = 3 };

std::optional<LogLevel> parseLogLevel(std::string_view text);
std::string_view logLevelName(LogLevel level);

// Called once at start-up, before any thread is started.
void configureLog(LogLevel threshold, bool useSyslog);
bool logEnabled(LogLevel level);

void logMessage(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace hsmproxyd
