/*
 * Runs the operator's commands directly on the data folder, without going through the HTTP
 * service. Each command opens the store, the CA or both, does its work and returns the exit
 * status. reportFailure() yields true for an error, so the || chains stop at the first one.
 * Approval takes each id through approveOne(), which finds, decodes, signs and marks the record in
 * that order.
 */
#include "operator_commands.h"

#include "certificate_issuer.h"
#include "console.h"
#include "request_check.h"
#include "request_store.h"

#include <cafiles.h>
#include <democontainers.h>

#include <pkicore/objtexts.h>

#include <baselib/files.h>
#include <baselib/messages.h>
#include <baselib/timeutil.h>

#include <openssl/pem.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// True means success, the opposite of reportFailure(). The folder comes first, and && leaves the
// store unopened when preparing it fails.
bool openStore(const TJcmpDataFolder& folder, TJcmpStore& store) {
    return !reportFailure(folder.prepare()) && !reportFailure(store.open(folder.databaseFile()));
}

// The key's kind in words without the blank it starts with.
std::string keyKindText(const std::string& kind) {
    // An empty or all-blank kind becomes a dash, which keeps the tab-separated column filled; "
    // RSA" becomes "RSA".
    const std::size_t start = kind.find_first_not_of(' ');
    return start == std::string::npos ? std::string("-") : kind.substr(start);
}

std::string dateText(std::int64_t time) {
    // Zero means there is no date to show, and prints as a dash instead of the start of 1970.
    return time == 0 ? std::string("-") : dateTimeStr(static_cast<std::time_t>(time));
}

TJcmpOutcome approveOne(const TDemoCa& ca, TJcmpStore& store, const std::string& id) {
    TJcmpRecord record;
    if (TJcmpOutcome outcome = store.find(id, record); isErrorCode(outcome.code)) {
        return outcome;
    }
    // Tested before signing, so that no new certificate is made for a request found already issued
    // or rejected.
    if (record.status != kJcmpStatusWaiting) {
        return {kJcmpNotFound,
                formatText(TR_NOOP("Запрос с идентификатором %s не ожидает решения"), id.c_str())};
    }
    TReceivedRequest request;
    if (isErrorCode(decodeStoredRequest(record.objectClass, record.request, request))) {
        return {
            kJcmpInternal,
            formatText(TR_NOOP("Запрос с идентификатором %s в базе данных поврежден"), id.c_str())};
    }
    TLyX509 issued;
    // The empty braces pass a default validity: recordOf() does not keep the period the holder
    // posted, so there is none to hand on here.
    if (TJcmpOutcome outcome = issueCertificate(ca, request.request, {}, issued);
        isErrorCode(outcome.code)) {
        return outcome;
    }
    return store.markIssued(id, issued.der(), std::time(nullptr));
}

}  // namespace

int listRequests(const TJcmpDataFolder& folder) {
    TJcmpStore store;
    std::vector<TJcmpRecord> records;
    if (!openStore(folder, store) || reportFailure(store.list(records))) {
        return 1;
    }
    for (const TJcmpRecord& record : records) {
        std::printf("%s\t%d\t%s\t%s\t%s\t%s\t%s\n", record.id.c_str(), record.objectClass,
                    keyKindText(record.keyKind).c_str(), record.holder.c_str(),
                    getXStatusText(record.status).c_str(), dateText(record.registered).c_str(),
                    dateText(record.decided).c_str());
    }
    return 0;
}

int approveRequests(const TJcmpDataFolder& folder, const std::string& id, bool all) {
    TJcmpStore store;
    TDemoCa ca;
    std::vector<std::string> ids;
    if (!openStore(folder, store) || reportFailure(folder.loadCa(ca))) {
        return 1;
    }
    // Both ways end in one list, so a single id and --all share the loop below; id is not used
    // with --all.
    if (!all) {
        ids.push_back(id);
    } else if (reportFailure(store.waitingIds(ids))) {
        return 1;
    }
    // One failure does not stop the others but is remembered. If the second of three ids fails,
    // the first and third are still tried and the exit status is 1.
    int status = 0;
    for (const std::string& each : ids) {
        if (reportFailure(approveOne(ca, store, each))) {
            status = 1;
        } else {
            say(TR_NOOP("Сертификат по запросу %s издан\n"), each.c_str());
        }
    }
    return status;
}

int rejectRequest(const TJcmpDataFolder& folder, const std::string& id) {
    TJcmpStore store;
    if (!openStore(folder, store) || reportFailure(store.markRejected(id, std::time(nullptr)))) {
        return 1;
    }
    say(TR_NOOP("Запрос %s отклонен\n"), id.c_str());
    return 0;
}

int printCaCertificate(const TJcmpDataFolder& folder) {
    TDemoCa ca;
    if (reportFailure(folder.prepare()) || reportFailure(folder.loadCa(ca))) {
        return 1;
    }
    // PEM_write_X509() returns 1 on success, so a failed write also shows in the exit status.
    return PEM_write_X509(stdout, ca.certificate.handle()) == 1 ? 0 : 1;
}

int writeDemoContainers(const TJcmpDataFolder& folder, const std::string& outputFolder) {
    TDemoCa ca;
    if (reportFailure(folder.prepare()) || reportFailure(folder.loadCa(ca))) {
        return 1;
    }
    // A folder that already exists is accepted; the mode 0700 applies only to one created here.
    if (mkdir(outputFolder.c_str(), 0700) != 0 && errno != EEXIST) {
        complain(TR_NOOP("Не удалось создать каталог \"%s\"\n"), outputFolder.c_str());
        return 1;
    }
    for (const TDemoHolder& holder : demoHolders()) {
        const std::string path = makePathName(outputFolder, holder.file);
        const std::string password = randomDemoPassword();
        TResult code = makeDemoContainer(ca, holder, path, password);
        // The password file follows only a container that was made, with the extension swapped:
        // due.pfx gets due.password. The first failure ends the command and leaves the earlier
        // pairs in place.
        if (!isErrorCode(code)) {
            code = writeSecretFile(changeFileExt(path, ".password"), password);
        }
        if (isErrorCode(code)) {
            complainCode(code, TR_NOOP("Ошибка создания контейнера \"%s\""), path.c_str());
            return 1;
        }
        printDemoContainer(holder, path, password);
    }
    return 0;
}
