// lyx-container: makes demo containers, shows what a container holds, and issues certificates
// for requests from the demo CA. See --help.
#include "cafiles.h"
#include "democa.h"
#include "democontainers.h"
#include "requestcert.h"

#include <pkiapi/pkiapi.h>

#include <pkicore/x509list.h>

#include <baselib/files.h>
#include <baselib/translation.h>

#include <tokenstore/settings.h>

#include <pki_version.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// runDemo writes the CA under these names and runIssue looks for the first two in the request's
// folder, so requests placed in the demo directory need no --ca option.
constexpr const char* kCaFile = "demo-ca.pfx";
constexpr const char* kCaPasswordFile = "demo-ca.pass";
constexpr const char* kCaCertFile = "demo-ca.crt";
constexpr const char* kPasswordEnv = "LYX_CONTAINER_PASSWORD";

// Declared apart from the definition to carry the format attribute, which GCC does not accept on a
// function definition; with it the compiler checks the arguments against the Russian text.
void say(const char* russianFormat, ...) __attribute__((format(printf, 1, 2)));
void say(const char* russianFormat, ...) {
    va_list args;
    va_start(args, russianFormat);
    // The translation itself becomes the format string, so it has to keep the conversions of the
    // Russian text, in the same order and of the same types.
    std::vprintf(vdnTranslateString(russianFormat), args);
    va_end(args);
}

// Prints the message, the code's text and, when given, the code of its cause.
void complain(const char* russianFormat, const std::string& what, TResult code,
              TResult cause = kResultOk) {
    // The message is a format with exactly one %s, which receives the path or directory concerned;
    // the code's text follows on the same line.
    std::fprintf(stderr, vdnTranslateString(russianFormat), what.c_str());
    std::fprintf(stderr, ": %s (0x%08X)", BLIB_GetTextMessage(code).c_str(), code);
    if (isErrorCode(cause)) {
        std::fprintf(stderr, vdnTranslateString("; причина: %s (0x%08X)"),
                     BLIB_GetTextMessage(cause).c_str(), cause);
    }
    std::fputc('\n', stderr);
}

void printHelp() {
    say("lyx-container: демо-ЦСК и файловые контейнеры для проб и тестов: создает их, показывает\n"
        "содержимое контейнера, выпускает сертификаты на запросы.\n\n");
    say("Использование:\n"
        "  lyx-container demo КАТАЛОГ\n"
        "      создает демо-ЦСК и три файловых контейнера: с сертификатом, срок смены которого\n"
        "      наступил; с сертификатом, срок смены которого не наступил; со стартовым\n"
        "      сертификатом. Печатает пути и пароли.\n"
        "  lyx-container show ПУТЬ [--password-file ФАЙЛ]\n"
        "      показывает содержимое контейнера (пароль: из файла или из переменной\n"
        "      LYX_CONTAINER_PASSWORD).\n"
        "  lyx-container issue [--ca ФАЙЛ.pfx] [--ca-password-file ФАЙЛ] ЗАПРОС.rq7...\n"
        "      выпускает сертификаты демо-ЦСК на запросы в файлы \".crt\" и \".p7b\" рядом с\n"
        "      запросами (по умолчанию ЦСК из каталога запроса).\n");
    say("  lyx-container --help | --version\n"
        "      эта справка; версия программы.\n"
        "\n"
        "Код завершения: 0 - успешно, 1 - ошибка, 2 - неверная командная строка.\n");
}

// A command line that makes no command: the (translated) message and the hint on standard error.
int refuseCommandLine(const std::string& message) {
    // The message goes through %s and not as the format, since it can contain the user's own
    // arguments with percent signs in them.
    std::fprintf(stderr, "lyx-container: %s\n%s", message.c_str(),
                 vdnTranslateString("Справка: lyx-container --help\n"));
    return 2;
}

int runDemo(const std::string& directory) {
    std::error_code error;
    // The error object only selects the overload that does not throw for a failed creation. Its
    // value is not read: if the directory is missing after this, saveDemoCa cannot write its
    // files, and that failure is reported.
    std::filesystem::create_directories(directory, error);
    TDemoCa ca;
    if (TResult code = makeDemoCa("Демо ЦСК", ca); isErrorCode(code)) {
        complain("Ошибка создания демо-ЦСК в каталоге \"%s\"", directory, code);
        return 1;
    }
    const std::string caPath = makePathName(directory, kCaFile);
    TResult code = saveDemoCa(ca, caPath, makePathName(directory, kCaPasswordFile));
    // The certificate is also saved alone, outside the container, so it can be read without the
    // CA's password. This happens only after the container and its password file are written.
    if (!isErrorCode(code)) {
        code = ca.certificate.saveToFile(makePathName(directory, kCaCertFile), 1);
    }
    if (isErrorCode(code)) {
        complain("Ошибка создания демо-ЦСК в каталоге \"%s\"", directory, code);
        return 1;
    }
    say("Демо-ЦСК: %s (пароль в файле %s)\n", caPath.c_str(),
        makePathName(directory, kCaPasswordFile).c_str());
    // The CA stays in memory for the whole loop, so the three containers are issued without
    // reading its files back. The first failure ends the command and leaves the files made so far
    // in place.
    for (const TDemoHolder& holder : demoHolders()) {
        const std::string path = makePathName(directory, holder.file);
        const std::string password = randomDemoPassword();
        if (TResult made = makeDemoContainer(ca, holder, path, password); isErrorCode(made)) {
            complain("Ошибка создания контейнера \"%s\"", path, made);
            return 1;
        }
        printDemoContainer(holder, path, password);
    }
    return 0;
}

// The password from --password-file, else from the environment variable. A file that is named
// but cannot be read is an error: falling back to another password would hide the mistake.
TResult passwordFor(const std::vector<std::string>& args, std::size_t& index,
                    std::string& password) {
    password.clear();
    for (; index < args.size(); ++index) {
        if (args[index] == "--password-file" && index + 1 < args.size()) {
            const std::string& file = args[++index];
            if (isErrorCode(readPasswordFile(file, password))) {
                complain("Ошибка чтения файла пароля \"%s\"", file, kLyXFileRead);
                return kLyXFileRead;
            }
            return 0;
        }
    }
    // Reached only when no password file was named. With the variable unset as well the password
    // stays empty and the result is still success, so the attempt to open the container decides.
    if (const char* fromEnv = std::getenv(kPasswordEnv)) {
        password = fromEnv;
    }
    return 0;
}

void showCertificate(const char* russianRole, const TLyX509& cert) {
    say("%s: %s\n", vdnTranslateString(russianRole), cert.getSubject().text().c_str());
    std::time_t end = cert.getNotAfter_time(true);
    char date[32];
    // gmtime matches the literal UTC in the pattern. For a four-digit year the text takes 23
    // characters, as in "2030-01-31 12:00:00 UTC", which fits the buffer with its NUL.
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S UTC", std::gmtime(&end));
    say("  ID ключа: %s, действует до: %s%s\n", cert.getKeyIDStr().c_str(), date,
        cert.isStart() ? vdnTranslateString(", стартовый") : "");
}

int runShow(const std::vector<std::string>& args) {
    // The search for options starts after the command in args[0] and the container path in
    // args[1].
    std::size_t index = 2;
    std::string password;
    if (isErrorCode(passwordFor(args, index, password))) {
        return 1;
    }
    TLyX509Csp csp;
    // From here on each way out calls doneP11Lib, after a failed load as well as at the end; a new
    // early return has to do the same.
    initP11Lib();
    TResult code = csp.load(args[1], password.c_str());
    // Wiped before the result is examined, so the failure path and the normal one are both
    // covered.
    wipeSecret(password);
    if (isErrorCode(code)) {
        complain("Ошибка загрузки контейнера \"%s\"", args[1], code);
        doneP11Lib();
        return 1;
    }
    say("Контейнер: %s (%s)\n", args[1].c_str(),
        csp.container()->isFile() ? vdnTranslateString("файл") : vdnTranslateString("носитель"));
    say("Владелец: %s\n", csp.commonName().c_str());
    // A container without a current certificate gives null, and the report simply goes on without
    // that part.
    if (const TLyX509* self = csp.getSelfCrt()) {
        showCertificate(TR_NOOP("Текущий сертификат"), *self);
    }
    for (int i = 0; i < csp.reqCount(); ++i) {
        const TLyXSignedReq* request = csp.getReqAt(i);
        say("Запрос на сертификат ключа%s: ID %s\n", request->getKindDescirption(false).c_str(),
            request->getKeyIDStr().c_str());
    }
    TLyNDefKeysChkInfo info;
    // The outcome of this check is part of the report and not a failure of the command: whatever
    // code it gives is printed, and show still returns 0 once the container has loaded.
    code = csp.LyX_NeedChangeDefaultKeys(14, &info);
    say("Проверка срока смены ключей: 0x%08X, маска 0x%X (%s)\n", code, info.changeMask,
        BLIB_GetTextMessage(code).c_str());
    doneP11Lib();
    return 0;
}

// Issues only for a confirmation the registration service would accept: the demo CA stands for
// both the CA and the start CA. `cause` receives the reason behind a refused confirmation.
TResult issueOne(const TDemoCa& ca, const std::string& requestPath, TResult& cause) {
    std::string der;
    if (isErrorCode(readRegularFile(requestPath, der))) {
        return kLyXFileRead;
    }
    TLyXSignedReq request;
    if (TResult code = request.fromDER(der.data(), der.size()); isErrorCode(code)) {
        return code;
    }
    const TLyXConfirmation confirmation =
        request.getConfirmedMode(TLyXConfirmationTrust{&ca.certificate, &ca.certificate});
    if (isErrorCode(confirmation.code)) {
        // Set only for a refused confirmation. After other failures the caller's kResultOk
        // remains, and complain then prints no cause.
        cause = confirmation.cause;
        return confirmation.code;
    }
    // The spec holds pointers into request, which therefore has to stay alive and unchanged until
    // the certificate is issued.
    const TDemoCertSpec spec = certSpecForRequest(request.request());
    TLyX509 issued;
    if (TResult code = issueDemoCertificate(ca, spec, issued); isErrorCode(code)) {
        return code;
    }
    // The 4 is the length of ".rq7": "a/key.rq7" gives "a/key.crt" and "a/key.p7b", while a name
    // with another ending is kept whole, so "a/key.der" gives "a/key.der.crt".
    const std::string base = tcs::endsWith(requestPath, ".rq7")
                                 ? requestPath.substr(0, requestPath.size() - 4)
                                 : requestPath;
    // The certificate is written before the bundle, so an error while writing the bundle leaves
    // the .crt file behind.
    if (TResult code = issued.saveToFile(base + ".crt", 1); isErrorCode(code)) {
        return code;
    }
    TLyX509List chain;
    // The issued certificate goes in first and its issuer after it, so the bundle carries the
    // whole chain, which here has just these two.
    chain.addCopy(issued);
    chain.addCopy(ca.certificate);
    if (TResult code = chain.writeP7(base + ".p7b", false); isErrorCode(code)) {
        return code;
    }
    say("Выпущен сертификат: %s.crt, %s.p7b\n", base.c_str(), base.c_str());
    return 0;
}

// Sorts the arguments into options and request paths, then handles the requests one by one.
// Options may stand anywhere among the paths and apply to all of them; a repeated option keeps its
// last value. A request that fails is reported and counted, and the rest are still tried.
int runIssue(const std::vector<std::string>& args) {
    std::string caPath, caPasswordFile;
    std::vector<std::string> requests;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--ca" && i + 1 < args.size()) {
            caPath = args[++i];
        } else if (args[i] == "--ca-password-file" && i + 1 < args.size()) {
            caPasswordFile = args[++i];
        } else {
            requests.push_back(args[i]);
        }
    }
    if (requests.empty()) {
        return refuseCommandLine(vdnTranslateString("issue: не заданы файлы запросов"));
    }
    int failures = 0;
    for (const std::string& request : requests) {
        std::string folder = extractDirectory(request);
        std::string ca = caPath.empty() ? makePathName(folder, kCaFile) : caPath;
        // An explicit password file wins. Otherwise it is sought beside the CA: "--ca x/my.pfx"
        // leads to "x/my.pass", and without --ca the request "d/key.rq7" leads to
        // "d/demo-ca.pass".
        std::string passwordFile = caPasswordFile.empty()
                                       ? (caPath.empty() ? makePathName(folder, kCaPasswordFile)
                                                         : changeFileExt(caPath, ".pass"))
                                       : caPasswordFile;
        // The CA is loaded anew for each request, because without --ca its location depends on the
        // request's folder and can differ from one to the next.
        TDemoCa loaded;
        TResult code = loadDemoCa(ca, passwordFile, loaded);
        if (isErrorCode(code)) {
            complain("Ошибка загрузки демо-ЦСК \"%s\"", ca, code);
            ++failures;
            continue;
        }
        // Starts fresh for each request, so the cause of one refusal cannot appear in the message
        // of the next.
        TResult cause = kResultOk;
        if (code = issueOne(loaded, request, cause); isErrorCode(code)) {
            complain("Ошибка выпуска сертификата на запрос \"%s\"", request, code, cause);
            ++failures;
        }
    }
    // One failed request is enough for exit status 1, even when certificates were issued for the
    // others.
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    registerPkiApiMessages();
    // The program name is dropped, so args[0] is the command and its own arguments start at
    // args[1].
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        return refuseCommandLine(vdnTranslateString("не задана команда"));
    }
    if (args[0] == "--help" || args[0] == "-h") {
        printHelp();
        return 0;
    }
    if (args[0] == "--version") {
        pkiPrintVersion("lyx-container");
        return 0;
    }
    // A wrong number of arguments for demo or show matches no branch and ends in the refusal at
    // the bottom, with status 2; issue checks its own list and refuses one without requests.
    if (args[0] == "demo" && args.size() == 2) {
        return runDemo(args[1]);
    }
    if (args[0] == "show" && args.size() >= 2) {
        return runShow(args);
    }
    if (args[0] == "issue") {
        return runIssue(args);
    }
    return refuseCommandLine(tcs::format(
        vdnTranslateString("неизвестная команда или неверные аргументы: %s"), args[0].c_str()));
}
