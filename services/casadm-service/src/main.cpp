// casadm-service: the CA administration test service. See README.md for its options and data.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <baselib/messages.h>
#include <baselib/translation.h>
#include <pkicore/x509.h>

#include <cafiles.h>
#include <securelink/casadmclient.h>
#include <securelink/extserver.h>

#include <service_files.h>
#include <service_options.h>
#include <servicebase/servicerun.h>
#include <servicebase/termination.h>

#include "casadmserver.h"
#include "casadmstore.h"

namespace {

constexpr const char* kName = "casadm-service";
// The revision that knows every query this service answers.
constexpr const char* kDefaultRevision = "94";

const TCServiceHelp kHelp = {
    TR_NOOP("casadm-service: тестовая служба администрирования ЦСК на сервере securelink.\n"),
    TR_NOOP("Использование: casadm-service --container ФАЙЛ --password-file ФАЙЛ --trust "
            "СЕРТИФИКАТ... --db ФАЙЛ\n"
            "       --ca ФАЙЛ.pfx --ca-password-file ФАЙЛ [--port ПОРТ] [--revision N] "
            "[--import СЕРТИФИКАТ...]\n"),
    TR_NOOP("  --container ФАЙЛ        ключевой контейнер сервера (PKCS#12)\n"
            "  --password-file ФАЙЛ    файл с паролем контейнера (первая строка)\n"
            "  --trust СЕРТИФИКАТ      сертификат клиента, которому сервер доверяет (можно "
            "повторять)\n"
            "  --db ФАЙЛ               база данных SQLite службы (создается при первом "
            "запуске)\n"
            "  --ca ФАЙЛ.pfx           ЦСК, который издает сертификаты по запросам\n"
            "  --ca-password-file ФАЙЛ файл с паролем ЦСК\n"
            "  --port ПОРТ             порт (по умолчанию 831; 0 - любой свободный)\n"
            "  --revision N            версия сервера в ответе на вход (по умолчанию 94)\n"
            "  --import СЕРТИФИКАТ     сертификат, заносимый в базу при запуске (можно "
            "повторять)\n"),
    TR_NOOP("Код завершения: 0 - остановлена по SIGTERM или SIGINT, 2 - неверная командная "
            "строка или ошибка запуска.\n"),
};

// Loads a certificate file; false (after the message) when it does not load.
bool loadCertificate(const std::string& path, TLyX509& certificate) {
    if (const TResult loaded = certificate.loadFromFile(path); isErrorCode(loaded)) {
        failStartup(kName,
                    tcs::format(vdnTranslateString("сертификат %s не загружен"), path.c_str()),
                    loaded);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    blockTerminationSignals();
    TCServiceOptions options;
    if (const std::optional<int> stop = readServiceOptions(
            kName, argc, argv,
            {"--container", "--password-file", "--trust", "--db", "--ca", "--ca-password-file",
             "--port", "--revision", "--import"},
            {}, {"container", "password-file", "trust", "db", "ca", "ca-password-file"}, kHelp,
            options)) {
        return *stop;
    }
    for (const std::string& path : options.values("--trust")) {
        if (const TResult trusted = trustCertificate(path); isErrorCode(trusted)) {
            return failStartup(
                kName, tcs::format(vdnTranslateString("сертификат %s не загружен"), path.c_str()),
                trusted);
        }
    }
    TDemoCa ca;
    if (const TResult loaded =
            loadDemoCa(options.value("--ca"), options.value("--ca-password-file"), ca);
        isErrorCode(loaded)) {
        return failStartup(kName, vdnTranslateString("ЦСК не загружен"), loaded);
    }
    TCCasAdmStore store;
    if (!store.open(options.value("--db"))) {
        return failStartup(
            kName, vdnTranslateString("база данных не открыта") + (": " + store.errorText()));
    }
    for (const std::string& path : options.values("--import")) {
        TLyX509 certificate;
        if (!loadCertificate(path, certificate)) {
            return 2;
        }
        if (const TResult stored = store.addCertificate(certificate); isErrorCode(stored)) {
            return failStartup(kName, vdnTranslateString("сертификат не сохранен в базе"), stored);
        }
    }
    const long revision =
        std::strtol(options.value("--revision", kDefaultRevision).c_str(), nullptr, 10);
    if (revision <= 0 || revision > 0xFFFF) {
        return failStartup(kName, vdnTranslateString("--revision: число от 1 до 65535"));
    }
    TCBaseMessagesServer::setServerRevision(static_cast<std::uint16_t>(revision));
    TCasAdmServer server(store, ca);
    return runService(kName, server, options, kCasDefaultService, "0.0.0.0");
}
