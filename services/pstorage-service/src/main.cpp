// pstorage-service: the protected storage service. See README.md for its options and data.
#include <cstdio>
#include <set>
#include <string>

#include <baselib/messages.h>
#include <baselib/translation.h>
#include <pkicore/x509.h>

#include <securelink/pstoragecodes.h>
#include <securelink/runserver.h>

#include <service_options.h>
#include <servicebase/servicerun.h>
#include <servicebase/termination.h>

#include "containerstore.h"
#include "pstorageserver.h"

namespace {

constexpr const char* kName = "pstorage-service";

void printUsage() {
    std::fprintf(stderr, "%s",
                 vdnTranslateString("Использование: pstorage-service --container ФАЙЛ "
                                    "--password-file ФАЙЛ --client-cert СЕРТИФИКАТ --db ФАЙЛ\n"
                                    "       [--port ПОРТ] [--run-name ИМЯ]\n"));
}

}  // namespace

int main(int argc, char** argv) {
    blockTerminationSignals();
    TCServiceOptions options;
    std::string wrong;
    const std::set<std::string> valued = {"--container", "--password-file", "--client-cert",
                                          "--db",        "--port",          "--run-name"};
    if (!options.parse(argc, argv, valued, {"--help"}, wrong) || options.has("--help")) {
        printUsage();
        return options.has("--help")
                   ? 0
                   : failStartup(kName, tcs::format(vdnTranslateString("неверный параметр: %s"),
                                                    wrong.c_str()));
    }
    for (const char* required : {"container", "password-file", "client-cert", "db"}) {
        if (!options.has(std::string("--") + required)) {
            printUsage();
            return failStartup(kName,
                               tcs::format(vdnTranslateString("не задан параметр --%s"), required));
        }
    }
    if (options.has("--run-name")) {
        setRunServerName(options.value("--run-name").c_str());
    }
    TLyX509 clientCertificate;
    if (const TResult loaded = clientCertificate.loadFromFile(options.value("--client-cert"));
        isErrorCode(loaded)) {
        return failStartup(kName, vdnTranslateString("сертификат клиента не загружен"), loaded);
    }
    TCContainerStore store;
    if (!store.open(options.value("--db"))) {
        return failStartup(
            kName, vdnTranslateString("база данных не открыта") + (": " + store.errorText()));
    }
    TPStorageServer server(store, clientCertificate);
    return runService(kName, server, options, kPstDefaultService, "127.0.0.1");
}
