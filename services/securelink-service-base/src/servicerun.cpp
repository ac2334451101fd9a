/*
 * Carries a service from its command line to its exit status. readServiceOptions either fills the
 * options or ends the program with a status; runService then loads the container, opens the port
 * and hands over to serveUntilTerminated, which blocks until a signal comes. Start-up failures go
 * through failStartup, so they share one message form and the status 2. The termination signals
 * must already be blocked before the server starts its threads.
 */
#include "servicebase/servicerun.h"

#include <cstdio>

#include <pki_version.h>

#include <baselib/logging.h>
#include <baselib/messages.h>
#include <baselib/translation.h>

#include <securelink/extserver.h>

#include "service_files.h"
#include "service_options.h"
#include "servicebase/termination.h"

namespace {

// The three common switches are printed between the program's own options and the exit statuses,
// so help.options must end with a line break and must not list them again.
void printHelp(const TCServiceHelp& help) {
    std::printf("%s\n%s\n%s%s\n%s", vdnTranslateString(help.summary),
                vdnTranslateString(help.usage), vdnTranslateString(help.options),
                vdnTranslateString("  --verbose               журнал событий на стандартный поток "
                                   "ошибок\n"
                                   "  --help                  эта справка\n"
                                   "  --version               версия программы\n"),
                vdnTranslateString(help.exitStatus));
}

}  // namespace

int refuseCommandLine(const char* name, const std::string& message, const TCServiceHelp& help) {
    // The message comes first and the usage after it; the status is failStartup's.
    const int status = failStartup(name, message);
    std::fputs(vdnTranslateString(help.usage), stderr);
    return status;
}

int refuseOptionValue(const char* name, const char* option, const TCServiceHelp& help) {
    return refuseCommandLine(
        name, tcs::format(vdnTranslateString("неверное значение параметра %s"), option), help);
}

std::optional<int> readServiceOptions(const char* name, int argc, char** argv,
                                      const std::set<std::string>& valued,
                                      const std::set<std::string>& switches,
                                      std::initializer_list<const char*> required,
                                      const TCServiceHelp& help, TCServiceOptions& options) {
    // A copy, since the caller's set is const and names only the program's own switches.
    std::set<std::string> allSwitches = switches;
    allSwitches.insert({"--help", "--version", "--verbose"});
    std::string wrong;
    if (!options.parse(argc, argv, valued, allSwitches, wrong)) {
        return refuseCommandLine(
            name, tcs::format(vdnTranslateString("неверный параметр: %s"), wrong.c_str()), help);
    }
    // Looked at before the required options, so --help and --version work alone. An unknown word
    // anywhere still wins, because parsing has already failed by then; with both switches given,
    // the help is printed.
    if (options.has("--help")) {
        printHelp(help);
        return 0;
    }
    if (options.has("--version")) {
        pkiPrintVersion(name);
        return 0;
    }
    for (const char* option : required) {
        // The list holds bare names while the map keys keep their dashes: "container" is looked up
        // as "--container".
        if (!options.has(std::string("--") + option)) {
            return refuseCommandLine(
                name, tcs::format(vdnTranslateString("не задан параметр --%s"), option), help);
        }
    }
    if (options.has("--verbose")) {
        // Reached only when the command line is accepted, so refused ones leave the log receiver
        // as it was.
        csSetLogOutFunc(csStderrLogOut);
    }
    return std::nullopt;
}

TResult serveUntilTerminated(const char* name, TLyExtServer& server, const char* host) {
    if (const TResult started = server.start(); isErrorCode(started)) {
        return started;
    }
    std::printf("%s: ready on %s:%u\n", name, host, static_cast<unsigned>(server.port()));
    // Standard output into a pipe is fully buffered; without the flush, a parent process waiting
    // for the ready line would not see it while the service runs.
    std::fflush(stdout);
    waitForTermination();
    server.shutDown();
    return kResultOk;
}

// The order matters: the container goes into the server's csp before the port is opened, and the
// server starts last. Each step's failure ends the run with its own message and the status 2.
int runService(const char* name, TLyExtServer& server, const TCServiceOptions& options,
               const char* defaultPort, const char* host) {
    if (const TResult loaded = loadContainer(server.csp(), options.value("--container"),
                                             options.value("--password-file"));
        isErrorCode(loaded)) {
        return failStartup(name, vdnTranslateString("контейнер сервера не загружен"), loaded);
    }
    const std::string port = options.value("--port", defaultPort);
    if (const TResult bound = server.initialize(port.c_str()); isErrorCode(bound)) {
        return failStartup(name, vdnTranslateString("порт не открыт"), bound);
    }
    if (const TResult served = serveUntilTerminated(name, server, host); isErrorCode(served)) {
        return failStartup(name, vdnTranslateString("сервер не запущен"), served);
    }
    return 0;
}

int failStartup(const char* name, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", name, message.c_str());
    return 2;
}

int failStartup(const char* name, const std::string& message, TResult code) {
    // Joins the code's text to the message and leaves printing and the status to the shorter
    // overload.
    return failStartup(name, message + ": " + BLIB_GetTextMessage(code));
}
