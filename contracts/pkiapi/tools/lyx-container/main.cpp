// lyx-container: makes demo containers, shows what a container holds, and issues certificates
// for requests from the demo CA. See --help.
#include "democa.h"

#include <pkiapi/pkiapi.h>

#include <pkicore/kindflags.h>
#include <pkicore/oids.h>
#include <pkicore/random.h>
#include <pkicore/x509list.h>

#include <baselib/files.h>
#include <baselib/translation.h>

#include <tokenstore/settings.h>

#include <openssl/pkcs12.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr const char* kCaFile = "demo-ca.pfx";
constexpr const char* kCaPasswordFile = "demo-ca.pass";
constexpr const char* kCaCertFile = "demo-ca.crt";
constexpr const char* kPasswordEnv = "LYX_CONTAINER_PASSWORD";
constexpr int kSignatureProfile = 1;

void say(const char* russianFormat, ...) __attribute__((format(printf, 1, 2)));
void say(const char* russianFormat, ...) {
    va_list args;
    va_start(args, russianFormat);
    std::vprintf(vdnTranslateString(russianFormat), args);
    va_end(args);
}

void complain(const char* russianFormat, const std::string& what, TResult code) {
    std::fprintf(stderr, vdnTranslateString(russianFormat), what.c_str());
    std::fprintf(stderr, ": %s (0x%08X)\n", BLIB_GetTextMessage(code).c_str(), code);
}

void printHelp() {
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
}

std::string randomPassword() {
    static constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    unsigned char bytes[16];
    if (isErrorCode(LyX_GenRandom(bytes, sizeof bytes))) {
        return {};
    }
    std::string password;
    for (unsigned char byte : bytes) {
        password.push_back(kAlphabet[byte % (sizeof kAlphabet - 1)]);
    }
    return password;
}

bool readText(const std::string& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return true;
}

// A secret file, readable by its owner only.
TResult writeSecret(const std::string& path, const std::string& text) {
    const mode_t previous = umask(077);
    TResult code = writeBuff(path, text.data(), text.size());
    umask(previous);
    return code;
}

struct DemoHolder {
    const char* file;
    const char* commonName;
    long notBeforeDays;
    long notAfterDays;
    bool start;
};

TResult makeHolder(const TDemoCa& ca, const DemoHolder& holder, const std::string& path,
                   const std::string& password) {
    pkicore::X509NamePtr name = makeDemoName(holder.commonName);
    pkicore::EvpPkeyPtr signKey(EVP_EC_gen("P-256"));
    pkicore::EvpPkeyPtr kaKey(EVP_EC_gen("P-256"));
    if (!signKey || !kaKey) {
        return kLyXCryptoFailure;
    }
    TDemoCertSpec spec;
    spec.subject = name.get();
    spec.notBeforeSeconds = holder.notBeforeDays * 86400;
    spec.notAfterSeconds = holder.notAfterDays * 86400;
    spec.publicKey = signKey.get();
    spec.keyUsage = "digitalSignature,nonRepudiation";
    if (holder.start) {
        spec.extendedKeyUsage.push_back(LYX_OID_ROLE_ARC ".0");
    } else {
        spec.profile = kSignatureProfile;
    }
    TLyX509 signCert, kaCert;
    if (TResult code = issueDemoCertificate(ca, spec, signCert); isErrorCode(code)) {
        return code;
    }
    TLyX509List others;
    others.addCopy(ca.certificate);
    TLyXNewContainerKey signature{signKey.get(), &signCert};
    if (holder.start) {
        return LyX_CreateFileContainer(path, password.c_str(), signature, nullptr, others);
    }
    spec.publicKey = kaKey.get();
    spec.keyUsage = "keyAgreement";
    if (TResult code = issueDemoCertificate(ca, spec, kaCert); isErrorCode(code)) {
        return code;
    }
    TLyXNewContainerKey keyAgreement{kaKey.get(), &kaCert};
    return LyX_CreateFileContainer(path, password.c_str(), signature, &keyAgreement, others);
}

int runDemo(const std::string& directory) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    TDemoCa ca;
    if (TResult code = makeDemoCa("Демо ЦСК", ca); isErrorCode(code)) {
        complain("Ошибка создания демо-ЦСК в каталоге \"%s\"", directory, code);
        return 1;
    }
    const std::string caPath = makePathName(directory, kCaFile);
    const std::string caPassword = randomPassword();
    TLyXNewContainerKey caKey{ca.key.get(), &ca.certificate};
    TResult code = LyX_CreateFileContainer(caPath, caPassword.c_str(), caKey, nullptr, {});
    if (!isErrorCode(code)) {
        code = writeSecret(makePathName(directory, kCaPasswordFile), caPassword);
    }
    if (!isErrorCode(code)) {
        code = ca.certificate.saveToFile(makePathName(directory, kCaCertFile), 1);
    }
    if (isErrorCode(code)) {
        complain("Ошибка создания демо-ЦСК в каталоге \"%s\"", directory, code);
        return 1;
    }
    say("Демо-ЦСК: %s (пароль в файле %s)\n", caPath.c_str(),
        makePathName(directory, kCaPasswordFile).c_str());
    static constexpr DemoHolder kHolders[] = {
        {"due.pfx", "Демо Владелец Смена", -360, 5, false},
        {"notdue.pfx", "Демо Владелец Действующий", -30, 300, false},
        {"start.pfx", "Демо Владелец Стартовый", -1, 30, true},
    };
    static constexpr const char* kCaptions[] = {
        TR_NOOP("Контейнер, срок смены ключей которого наступил"),
        TR_NOOP("Контейнер, срок смены ключей которого не наступил"),
        TR_NOOP("Контейнер со стартовым сертификатом"),
    };
    for (std::size_t i = 0; i < std::size(kHolders); ++i) {
        const std::string path = makePathName(directory, kHolders[i].file);
        const std::string password = randomPassword();
        if (TResult made = makeHolder(ca, kHolders[i], path, password); isErrorCode(made)) {
            complain("Ошибка создания контейнера \"%s\"", path, made);
            return 1;
        }
        say("%s: %s\n", vdnTranslateString(kCaptions[i]), path.c_str());
        say("  пароль: %s\n", password.c_str());
    }
    return 0;
}

std::string passwordFor(const std::vector<std::string>& args, std::size_t& index) {
    std::string password;
    for (; index < args.size(); ++index) {
        if (args[index] == "--password-file" && index + 1 < args.size()) {
            readText(args[++index], password);
        }
    }
    if (password.empty()) {
        if (const char* fromEnv = std::getenv(kPasswordEnv)) {
            password = fromEnv;
        }
    }
    return password;
}

void showCertificate(const char* russianRole, const TLyX509& cert) {
    say("%s: %s\n", vdnTranslateString(russianRole), cert.getSubject().text().c_str());
    std::time_t end = cert.getNotAfter_time(true);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S UTC", std::gmtime(&end));
    say("  ID ключа: %s, действует до: %s%s\n", cert.getKeyIDStr().c_str(), date,
        cert.isStart() ? vdnTranslateString(", стартовый") : "");
}

int runShow(const std::vector<std::string>& args) {
    std::size_t index = 2;
    std::string password = passwordFor(args, index);
    TLyX509Csp csp;
    initP11Lib();
    TResult code = csp.load(args[1], password.c_str());
    wipeSecret(password);
    if (isErrorCode(code)) {
        complain("Ошибка загрузки контейнера \"%s\"", args[1], code);
        doneP11Lib();
        return 1;
    }
    say("Контейнер: %s (%s)\n", args[1].c_str(),
        csp.container()->isFile() ? vdnTranslateString("файл") : vdnTranslateString("носитель"));
    say("Владелец: %s\n", csp.commonName().c_str());
    if (const TLyX509* self = csp.getSelfCrt()) {
        showCertificate(TR_NOOP("Текущий сертификат"), *self);
    }
    for (int i = 0; i < csp.reqCount(); ++i) {
        const TLyXSignedReq* request = csp.getReqAt(i);
        say("Запрос на сертификат ключа%s: ID %s\n", request->getKindDescirption(false).c_str(),
            request->getKeyIDStr().c_str());
    }
    TLyNDefKeysChkInfo info;
    code = csp.LyX_NeedChangeDefaultKeys(14, &info);
    say("Проверка срока смены ключей: 0x%08X, маска 0x%X (%s)\n", code, info.changeMask,
        BLIB_GetTextMessage(code).c_str());
    doneP11Lib();
    return 0;
}

struct LoadedCa {
    pkicore::EvpPkeyPtr key;
    pkicore::X509Ptr cert;
};

TResult loadCa(const std::string& path, const std::string& passwordFile, LoadedCa& ca) {
    std::string password;
    if (!readText(passwordFile, password)) {
        return kLyXFileRead;
    }
    pkicore::BioPtr bio(BIO_new_file(path.c_str(), "rb"));
    std::unique_ptr<PKCS12, pkicore::OsslDeleter<PKCS12_free>> p12(
        bio ? d2i_PKCS12_bio(bio.get(), nullptr) : nullptr);
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    const bool ok = p12 && PKCS12_parse(p12.get(), password.c_str(), &key, &cert, nullptr) == 1;
    wipeSecret(password);
    ca.key.reset(key);
    ca.cert.reset(cert);
    return ok && key && cert ? 0 : kLyXWrongPassword;
}

TResult issueOne(const LoadedCa& loaded, const std::string& requestPath) {
    std::string der;
    std::ifstream file(requestPath, std::ios::binary);
    if (!file) {
        return kLyXFileRead;
    }
    der.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    TLyXSignedReq request;
    if (TResult code = request.fromDER(der.data(), der.size()); isErrorCode(code)) {
        return code;
    }
    if (TResult code = request.verifySignature(); isErrorCode(code)) {
        return code;
    }
    X509_REQ* inner = request.request().handle();
    TDemoCa ca{nullptr, TLyX509(loaded.cert.get())};
    EVP_PKEY_up_ref(loaded.key.get());
    ca.key.reset(loaded.key.get());
    TDemoCertSpec spec;
    spec.subject = X509_REQ_get_subject_name(inner);
    spec.publicKey = X509_REQ_get0_pubkey(inner);
    const std::uint32_t kind = request.kindFlags();
    if (kind & lyxKindKeyAgreement) {
        spec.keyUsage = "keyAgreement";
    } else {
        spec.keyUsage =
            (kind & lyxKindNonRepudiation) ? "digitalSignature,nonRepudiation" : "digitalSignature";
    }
    spec.profile = request.scanProfileID();
    TLyX509 issued;
    if (TResult code = issueDemoCertificate(ca, spec, issued); isErrorCode(code)) {
        return code;
    }
    const std::string base = tcs::endsWith(requestPath, ".rq7")
                                 ? requestPath.substr(0, requestPath.size() - 4)
                                 : requestPath;
    if (TResult code = issued.saveToFile(base + ".crt", 1); isErrorCode(code)) {
        return code;
    }
    TLyX509List chain;
    chain.addCopy(issued);
    chain.addCopy(ca.certificate);
    if (TResult code = chain.writeP7(base + ".p7b", false); isErrorCode(code)) {
        return code;
    }
    say("Выпущен сертификат: %s.crt, %s.p7b\n", base.c_str(), base.c_str());
    return 0;
}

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
        printHelp();
        return 2;
    }
    int failures = 0;
    for (const std::string& request : requests) {
        std::string folder = extractDirectory(request);
        std::string ca = caPath.empty() ? makePathName(folder, kCaFile) : caPath;
        std::string passwordFile = caPasswordFile.empty()
                                       ? (caPath.empty() ? makePathName(folder, kCaPasswordFile)
                                                         : changeFileExt(caPath, ".pass"))
                                       : caPasswordFile;
        LoadedCa loaded;
        TResult code = loadCa(ca, passwordFile, loaded);
        if (isErrorCode(code)) {
            complain("Ошибка загрузки демо-ЦСК \"%s\"", ca, code);
            ++failures;
            continue;
        }
        if (code = issueOne(loaded, request); isErrorCode(code)) {
            complain("Ошибка выпуска сертификата на запрос \"%s\"", request, code);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    registerPkiApiMessages();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        printHelp();
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "demo" && args.size() == 2) {
        return runDemo(args[1]);
    }
    if (args[0] == "show" && args.size() >= 2) {
        return runShow(args);
    }
    if (args[0] == "issue") {
        return runIssue(args);
    }
    printHelp();
    return 2;
}
