#include "servicebase/servicerun.h"

#include <cstdio>

#include <baselib/messages.h>

#include <securelink/extserver.h>

#include "servicebase/termination.h"

TResult serveUntilTerminated(const char* name, TLyExtServer& server, const char* host) {
    if (const TResult started = server.start(); isErrorCode(started)) {
        return started;
    }
    std::printf("%s: ready on %s:%u\n", name, host, static_cast<unsigned>(server.port()));
    std::fflush(stdout);
    waitForTermination();
    server.shutDown();
    return kResultOk;
}

int failStartup(const char* name, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", name, message.c_str());
    return 2;
}

int failStartup(const char* name, const std::string& message, TResult code) {
    return failStartup(name, message + ": " + BLIB_GetTextMessage(code));
}
