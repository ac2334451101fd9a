// The receivers of event-log lines that baselib offers: standard error and the system log.
#include <syslog.h>

#include <cstdio>

#include "baselib/logging.h"

void csStderrLogOut(TResult code, const char* text) {
    if (code == kResultOk) {
        std::fprintf(stderr, "%s\n", text);
    } else {
        std::fprintf(stderr, "[%08X] %s\n", code, text);
    }
}

TCString csSyslogLine(TResult code, const char* text) {
    return tcs::format("0x%08X: %s", code, text != nullptr ? text : "");
}

int csSyslogPriority(TResult code) {
    if (isErrorCode(code)) {
        return LOG_ERR;
    }
    return isWarningCode(code) ? LOG_WARNING : LOG_INFO;
}

void csSyslogLogOut(TResult code, const char* text) {
    // No openlog and no facility here: a library must not take over the identity and facility
    // of its host (without openlog they are the program's name and LOG_USER).
    syslog(csSyslogPriority(code), "%s", csSyslogLine(code, text).c_str());
}
