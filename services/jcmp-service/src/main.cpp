// jcmp-service: a local registration service for key-change requests (see README.md).
#include "command_line.h"
#include "console.h"
#include "data_folder.h"
#include "http_server.h"
#include "jcmp_service.h"
#include "operator_commands.h"
#include "request_store.h"

#include <pkiapi/codes.h>

#include <pki_version.h>

#include <cstdio>

namespace {

void printHelp() {
    say(
        TR_NOOP("jcmp-service: локальная служба регистрации запросов на сертификаты для мастера "
                "смены ключей.\n\n"));
    say(TR_NOOP(
        "Использование:\n"
        "  jcmp-service --listen ХОСТ:ПОРТ --data КАТАЛОГ\n"
        "      служба регистрации запросов на сертификаты (порт 0: любой свободный); работает\n"
        "      до сигнала SIGTERM или SIGINT. В пустом каталоге данных создает свой ЦСК.\n"
        "  jcmp-service --data КАТАЛОГ list\n"
        "      список запросов: идентификатор, класс, тип ключа, владелец, статус, даты.\n"
        "  jcmp-service --data КАТАЛОГ approve ИДЕНТИФИКАТОР | approve --all\n"
        "      издает сертификаты по ожидающим запросам.\n"
        "  jcmp-service --data КАТАЛОГ reject ИДЕНТИФИКАТОР\n"
        "      отклоняет ожидающий запрос.\n"
        "  jcmp-service --data КАТАЛОГ ca-cert\n"
        "      печатает сертификат ЦСК службы (PEM).\n"
        "  jcmp-service --data КАТАЛОГ demo КАТАЛОГ_КОНТЕЙНЕРОВ\n"
        "      создает демо-контейнеры due.pfx, notdue.pfx, start.pfx, изданные ЦСК службы, с\n"
        "      паролями в файлах due.password, notdue.password, start.password.\n"));
    say(
        TR_NOOP("  jcmp-service --help | --version\n"
                "      эта справка; версия программы.\n"
                "\n"
                "Код завершения: 0 - успешно (служба: остановлена по SIGTERM или SIGINT), 1 - "
                "ошибка или неверная командная строка.\n"));
}

// The store, the CA and the service live in this frame. The service keeps only references to the
// folder, the CA and the store, so all three must outlast serveJcmp(), which blocks until the
// signal.
int serve(const TJcmpCommandLine& commandLine, const TJcmpDataFolder& folder) {
    TJcmpStore store;
    TDemoCa ca;
    // The order is fixed by the || chain: the folder is prepared before the CA and the database
    // are opened from it, and the first failure, already reported, skips the rest.
    if (reportFailure(folder.prepare()) || reportFailure(folder.loadCa(ca)) ||
        reportFailure(store.open(folder.databaseFile()))) {
        return 1;
    }
    TJcmpService service(folder, ca, store);
    return serveJcmp(commandLine.listen, service);
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before the parser and the commands, so that it is done before any of them can report a
    // result.
    registerPkiApiMessages();
    TJcmpCommandLine commandLine;
    std::string error;
    // The program name is skipped: for "jcmp-service --data d list" the parser gets --data, d and
    // list.
    if (!parseCommandLine({argv + 1, argv + argc}, commandLine, error)) {
        std::fprintf(stderr, "jcmp-service: %s\n", error.c_str());
        complain(TR_NOOP("Справка: jcmp-service --help\n"));
        return 1;
    }
    // Lives in main() until the command ends, because the commands and the service take it by
    // reference.
    const TJcmpDataFolder folder(commandLine.dataFolder);
    // Without a default label the compiler can warn when a new TJcmpCommand value has no case
    // here.
    switch (commandLine.command) {
        case TJcmpCommand::help:
            printHelp();
            return 0;
        case TJcmpCommand::version:
            pkiPrintVersion("jcmp-service");
            return 0;
        case TJcmpCommand::serve:
            return serve(commandLine, folder);
        case TJcmpCommand::list:
            return listRequests(folder);
        case TJcmpCommand::approve:
            return approveRequests(folder, commandLine.argument, commandLine.all);
        case TJcmpCommand::reject:
            return rejectRequest(folder, commandLine.argument);
        case TJcmpCommand::caCert:
            return printCaCertificate(folder);
        case TJcmpCommand::demo:
            return writeDemoContainers(folder, commandLine.argument);
    }
    // Reached only when the command holds none of the values listed above; it counts as a failure.
    return 1;
}
