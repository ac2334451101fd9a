// securelink-echo --listen HOST:PORT --container FILE --password-file FILE --trust CERT...
//                 [--revision N]
// Serves sessions until SIGTERM (or SIGINT); the certificates given with --trust verify the
// clients. Prints "securelink-echo: ready on HOST:PORT" once it accepts connections.
#include <cstdio>
#include <string>

#include <baselib/translation.h>

#include "echo_server.h"
#include "securelink/settings.h"
#include "service_files.h"
#include "service_options.h"
#include "servicebase/servicerun.h"
#include "servicebase/termination.h"

namespace {

void printUsage() {
    std::fputs(vdnTranslateString("Использование: securelink-echo --listen УЗЕЛ:ПОРТ --container "
                                  "ФАЙЛ --password-file ФАЙЛ --trust СЕРТИФИКАТ... [--revision "
                                  "N]\n"),
               stderr);
}

int fail(const char* russianFormat, const std::string& what, TResult code) {
    return reportFailure("securelink-echo", russianFormat, what, code);
}

}  // namespace

int main(int argc, char** argv) {
    TCServiceOptions options;
    std::string wrong;
    if (!options.parse(argc, argv,
                       {"--listen", "--container", "--password-file", "--trust", "--revision"}, {},
                       wrong) ||
        !options.has("--listen") || !options.has("--container") ||
        !options.has("--password-file") || !options.has("--trust")) {
        printUsage();
        return 2;
    }
    char host[kMaxAddressLength + 1];
    char port[kMaxAddressLength + 1];
    if (!parseAddress(options.value("--listen").c_str(), host, port, nullptr)) {
        printUsage();
        return 2;
    }
    if (options.has("--revision")) {
        long long revision = 0;
        if (!tcs::toInt(options.value("--revision"), revision) || revision < 0 ||
            revision > 0xFFFF) {
            printUsage();
            return 2;
        }
        TCBaseMessagesServer::setServerRevision(static_cast<std::uint16_t>(revision));
    }
    for (const std::string& certificate : options.values("--trust")) {
        if (TResult code = trustCertificate(certificate); isErrorCode(code)) {
            return fail(TR_NOOP("Не удалось загрузить сертификат \"%s\""), certificate, code);
        }
    }
    blockTerminationSignals();
    TCEchoServer server;
    const std::string container = options.value("--container");
    if (TResult code = loadContainer(server.csp(), container, options.value("--password-file"));
        isErrorCode(code)) {
        return fail(TR_NOOP("Не удалось загрузить контейнер \"%s\""), container, code);
    }
    if (TResult code = server.initialize(port, host); isErrorCode(code)) {
        return fail(TR_NOOP("Не удалось открыть порт \"%s\""), options.value("--listen"), code);
    }
    if (TResult code = serveUntilTerminated("securelink-echo", server, host); isErrorCode(code)) {
        return fail(TR_NOOP("Не удалось запустить сервер на \"%s\""), options.value("--listen"),
                    code);
    }
    return 0;
}
