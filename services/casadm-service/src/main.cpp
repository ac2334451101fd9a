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

void printUsage() {
    std::fprintf(stderr, "%s",
                 vdnTranslateString("Использование: casadm-service --container ФАЙЛ "
                                    "--password-file ФАЙЛ --trust СЕРТИФИКАТ... --db ФАЙЛ\n"
                                    "       --ca ФАЙЛ.pfx --ca-password-file ФАЙЛ [--port ПОРТ] "
                                    "[--revision N] [--import СЕРТИФИКАТ...]\n"));
}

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
            {"container", "password-file", "trust", "db", "ca", "ca-password-file"}, printUsage,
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
