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

constexpr const char* kName = "securelink-echo";

const TCServiceHelp kHelp = {
    TR_NOOP("securelink-echo: сервер securelink, который отвечает на каждый запрос данных его "
            "же данными.\n"),
    TR_NOOP("Использование: securelink-echo --listen УЗЕЛ:ПОРТ --container ФАЙЛ --password-file "
            "ФАЙЛ --trust СЕРТИФИКАТ... [--revision N]\n"),
    TR_NOOP("  --listen УЗЕЛ:ПОРТ      адрес и порт сервера (0 - любой свободный порт)\n"
            "  --container ФАЙЛ        ключевой контейнер сервера (PKCS#12)\n"
            "  --password-file ФАЙЛ    файл с паролем контейнера (первая строка)\n"
            "  --trust СЕРТИФИКАТ      сертификат клиента, которому сервер доверяет (можно "
            "повторять)\n"
            "  --revision N            версия сервера в ответе на вход (по умолчанию 1)\n"),
    TR_NOOP("Код завершения: 0 - остановлен по SIGTERM или SIGINT, 1 - ошибка запуска, 2 - "
            "неверная командная строка.\n"),
};

int fail(const char* russianFormat, const std::string& what, TResult code) {
    return reportFailure(kName, russianFormat, what, code);
}

}  // namespace

int main(int argc, char** argv) {
    TCServiceOptions options;
    if (const std::optional<int> stop = readServiceOptions(
            kName, argc, argv,
            {"--listen", "--container", "--password-file", "--trust", "--revision"}, {},
            {"listen", "container", "password-file", "trust"}, kHelp, options)) {
        return *stop;
    }
    char host[kMaxAddressLength + 1];
    char port[kMaxAddressLength + 1];
    if (!parseAddress(options.value("--listen").c_str(), host, port, nullptr)) {
        return refuseOptionValue(kName, "--listen", kHelp);
    }
    if (options.has("--revision")) {
        long long revision = 0;
        if (!tcs::toInt(options.value("--revision"), revision) || revision < 0 ||
            revision > 0xFFFF) {
            return refuseOptionValue(kName, "--revision", kHelp);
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
    if (TResult code = serveUntilTerminated(kName, server, host); isErrorCode(code)) {
        return fail(TR_NOOP("Не удалось запустить сервер на \"%s\""), options.value("--listen"),
                    code);
    }
    return 0;
}
