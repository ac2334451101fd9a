// securelink-ping: logs in to a securelink server and checks that data queries come back as sent.
// See --help; exits 0 only when it logged in and every answer came back equal to what it sent.
#include <cstdio>
#include <string>

#include <baselib/translation.h>
#include <pkiapi/container.h>

#include "ping_run.h"
#include "securelink/clientsession.h"
#include "service_files.h"
#include "service_options.h"
#include "servicebase/servicerun.h"

namespace {

constexpr const char* kDefaultSizes = "0,1,8,1000,70000";

constexpr const char* kName = "securelink-ping";

const TCServiceHelp kHelp = {
    TR_NOOP("securelink-ping: входит на сервер securelink и проверяет, что запросы данных "
            "возвращаются такими, как отправлены.\n"),
    TR_NOOP("Использование: securelink-ping --connect УЗЕЛ:ПОРТ --container ФАЙЛ --password-file "
            "ФАЙЛ --server-cert СЕРТИФИКАТ [--sizes 0,1,8,1000,70000] [--count N] "
            "[--no-verify-server]\n"),
    TR_NOOP("  --connect УЗЕЛ:ПОРТ     адрес сервера\n"
            "  --container ФАЙЛ        ключевой контейнер клиента (PKCS#12)\n"
            "  --password-file ФАЙЛ    файл с паролем контейнера (первая строка)\n"
            "  --server-cert СЕРТИФИКАТ сертификат сервера, которым проверяется его подпись\n"
            "  --sizes N,N,...         размеры данных запросов (по умолчанию 0,1,8,1000,70000)\n"
            "  --count N               сколько раз отправить их все (по умолчанию 1)\n"
            "  --no-verify-server      принять сервер, подпись которого не проверяется\n"),
    TR_NOOP("Код завершения: 0 - вход выполнен и все ответы совпали, 1 - ошибка, 2 - неверная "
            "командная строка.\n"),
};

int fail(const char* russianFormat, const std::string& what, TResult code) {
    return reportFailure(kName, russianFormat, what, code);
}

}  // namespace

int main(int argc, char** argv) {
    TCServiceOptions options;
    if (const std::optional<int> stop = readServiceOptions(
            kName, argc, argv,
            {"--connect", "--container", "--password-file", "--server-cert", "--sizes", "--count"},
            {"--no-verify-server"}, {"connect", "container", "password-file", "server-cert"}, kHelp,
            options)) {
        return *stop;
    }
    TCPingPlan plan;
    if (!parseSizes(options.value("--sizes", kDefaultSizes), plan.sizes)) {
        return refuseOptionValue(kName, "--sizes", kHelp);
    }
    long long count = 1;
    if (!tcs::toInt(options.value("--count", "1"), count) || count < 1 || count > 1000000) {
        return refuseOptionValue(kName, "--count", kHelp);
    }
    plan.count = static_cast<int>(count);
    const std::string certificate = options.value("--server-cert");
    if (TResult code = trustCertificate(certificate); isErrorCode(code)) {
        return fail(TR_NOOP("Не удалось загрузить сертификат \"%s\""), certificate, code);
    }
    TLyX509Csp csp;
    const std::string container = options.value("--container");
    if (TResult code = loadContainer(csp, container, options.value("--password-file"));
        isErrorCode(code)) {
        return fail(TR_NOOP("Не удалось загрузить контейнер \"%s\""), container, code);
    }
    TLyXExtClient client(&csp);
    if (options.has("--no-verify-server")) {
        client.setLoginOptions(kLoginOptionSkipServerCheck);
    }
    const std::string address = options.value("--connect");
    if (TResult code = client.connect(0, address.c_str()); isErrorCode(code)) {
        return fail(TR_NOOP("Не удалось войти на сервер \"%s\""), address, code);
    }
    const TCPingOutcome outcome = runPing(client, plan);
    client.done();
    std::printf(vdnTranslateString("securelink-ping: отправлено %d, совпало %d\n"), outcome.sent,
                outcome.matched);
    if (isErrorCode(outcome.result)) {
        return fail(TR_NOOP("Ошибка запроса к серверу \"%s\""), address, outcome.result);
    }
    return outcome.matched == outcome.sent ? 0 : 1;
}
