// pstorage-service: the protected storage service. See README.md for its options and data.
#include <cstdio>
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

const TCServiceHelp kHelp = {
    TR_NOOP("pstorage-service: служба защищенного хранения ключевых контейнеров на сервере "
            "securelink.\n"),
    TR_NOOP("Использование: pstorage-service --container ФАЙЛ --password-file ФАЙЛ "
            "--client-cert СЕРТИФИКАТ --db ФАЙЛ\n"
            "       [--port ПОРТ] [--run-name ИМЯ]\n"),
    TR_NOOP("  --container ФАЙЛ        ключевой контейнер сервера (PKCS#12)\n"
            "  --password-file ФАЙЛ    файл с паролем контейнера (первая строка)\n"
            "  --client-cert СЕРТИФИКАТ сертификат клиента хранилища\n"
            "  --db ФАЙЛ               база данных SQLite службы (создается при первом "
            "запуске)\n"
            "  --port ПОРТ             порт (по умолчанию 835; 0 - любой свободный)\n"
            "  --run-name ИМЯ          имя мьютекса, по которому клиенты узнают, что служба "
            "запущена\n"),
    TR_NOOP("Код завершения: 0 - остановлена по SIGTERM или SIGINT, 2 - неверная командная "
            "строка или ошибка запуска.\n"),
};

}  // namespace

int main(int argc, char** argv) {
    blockTerminationSignals();
    TCServiceOptions options;
    if (const std::optional<int> stop = readServiceOptions(
            kName, argc, argv,
            {"--container", "--password-file", "--client-cert", "--db", "--port", "--run-name"}, {},
            {"container", "password-file", "client-cert", "db"}, kHelp, options)) {
        return *stop;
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
