// securelink-ping --connect HOST:PORT --container FILE --password-file FILE --server-cert CERT
//                 [--sizes 0,1,8,1000,70000] [--count N] [--no-verify-server]
// Exits 0 only when it logged in and every answer came back equal to what it sent.
#include <cstdio>
#include <string>

#include <baselib/translation.h>
#include <pkiapi/container.h>

#include "ping_run.h"
#include "securelink/clientsession.h"
#include "service_files.h"
#include "service_options.h"

namespace {

constexpr const char* kDefaultSizes = "0,1,8,1000,70000";

void printUsage() {
    std::fputs(vdnTranslateString("Использование: securelink-ping --connect УЗЕЛ:ПОРТ --container "
                                  "ФАЙЛ --password-file ФАЙЛ --server-cert СЕРТИФИКАТ [--sizes "
                                  "0,1,8,1000,70000] [--count N] [--no-verify-server]\n"),
               stderr);
}

int fail(const char* russianFormat, const std::string& what, TResult code) {
    return reportFailure("securelink-ping", russianFormat, what, code);
}

}  // namespace

int main(int argc, char** argv) {
    TCServiceOptions options;
    std::string wrong;
    TCPingPlan plan;
    long long count = 1;
    if (!options.parse(
            argc, argv,
            {"--connect", "--container", "--password-file", "--server-cert", "--sizes", "--count"},
            {"--no-verify-server"}, wrong) ||
        !options.has("--connect") || !options.has("--container") ||
        !options.has("--password-file") || !options.has("--server-cert") ||
        !parseSizes(options.value("--sizes", kDefaultSizes), plan.sizes) ||
        !tcs::toInt(options.value("--count", "1"), count) || count < 1 || count > 1000000) {
        printUsage();
        return 2;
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
