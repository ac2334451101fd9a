/*
 * Moves requests out of the key container into files and brings the issued certificates back.
 * Saving goes through writeRequest, which guards the container's own file, and failures are shown
 * through the step's dialogs. Loading keeps a list of key identifiers still waiting for a
 * certificate: loadCertificatesFromFiles asks for files until the list is empty, and the two
 * register methods take out the identifiers they have served. Their return value says whether to
 * go on asking, not whether the file was accepted.
 */
#include "wizard/requestfiles.h"

#include <openssl/crypto.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "baselib/files.h"
#include "baselib/logging.h"
#include "baselib/messages.h"
#include "baselib/translation.h"
#include "baselib/translit.h"
#include "pkicore/asn1base.h"
#include "pkicore/certchain.h"
#include "pkicore/x509.h"
#include "wizard/startup.h"
#include "wizard/stepfailure.h"

namespace {

constexpr int kObjectBufferSize = 0x4000;

const char* kindWord(int kind) {
    return vdnTranslateString(kind == kSignatureRequestKind ? "ЭП" : "связи");
}

// Both requests share one base name, so the suffix keeps the second from replacing the first:
// "key" gives "key.rq7" and "key_ka.rq7". saveAfterKeyGeneration builds the same names.
const char* requestSuffix(int kind) {
    return kind == kSignatureRequestKind ? ".rq7" : "_ka.rq7";
}

// Why the system refused a write, in the user's language.
TCString writeFailureReason(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return vdnTranslateString("нет прав на запись в папку");
        case EROFS:
            return vdnTranslateString("носитель доступен только для чтения");
        case ENOSPC:
        case EDQUOT:
            return vdnTranslateString("на носителе нет места");
        case ENOENT:
        case ENOTDIR:
            return vdnTranslateString("папка не существует");
        case EISDIR:
            return vdnTranslateString("под этим именем уже есть папка");
        default:
            return std::strerror(error);
    }
}

// A request written over the container file would destroy the keys it was made for. On a
// failed write, reason tells why.
TResult writeRequest(const TCWizardContainer& container, const TCString& path,
                     const unsigned char* data, int length, TCString& reason) {
    std::error_code error;
    // equivalent compares the files themselves, not the spelling of their paths, so a link or a
    // relative path to the container is caught as well. With the error argument it returns false
    // instead of throwing, for instance when the target does not exist yet, and the write goes
    // ahead.
    if (container.isFile() && std::filesystem::equivalent(path, container.fileName(), error))
        return kRequestOverContainer;
    // Cleared so that a value left by an earlier call is not shown as the reason for this failure.
    errno = 0;
    const TResult code = writeBuff(path, data, static_cast<std::size_t>(length));
    // Taken at once, before another call can change errno.
    const int systemError = errno;
    if (isErrorCode(code) && systemError != 0)
        reason = writeFailureReason(systemError);
    return code;
}

// Looks at the file name alone, so a dot in a folder does not count: "/a.b/chain" gives an empty
// string, "/a/chain.P7B" gives ".p7b".
TCString extensionOf(const TCString& path) {
    const TCString name = tcs::afterLast(path, '/');
    const auto dot = name.rfind('.');
    return dot == TCString::npos ? TCString() : tcs::foldCase(name.substr(dot));
}

}  // namespace

TCString requestFilesBase(const TCWizardContainer& container) {
    if (!container.isFile())
        return uaTranslit(container.commonName());
    const TCString path = container.fileName();
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    // A dot before the last slash belongs to a folder: "/keys.d/my" is returned whole, while
    // "/keys/my.dat" becomes "/keys/my".
    if (dot == TCString::npos || (slash != TCString::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

TCRequestFiles::TCRequestFiles(TCWizardContainer& container, TCStepDialogs& dialogs,
                               std::function<bool()> viewBeforeRegister)
    : container_(container),
      dialogs_(dialogs),
      viewBeforeRegister_(std::move(viewBeforeRegister)) {}

void TCRequestFiles::reportWriteFailure(TResult code, const TCString& what,
                                        const TCString& reason) {
    reportStepFailure(dialogs_, code, reason.empty() ? what : what + ": " + reason);
}

// Sets cancelled when the user closes the file choice and otherwise leaves it as it was. A failed
// write is reported here and does not count as cancelling, so the caller still offers the next
// request.
void TCRequestFiles::saveOne(const unsigned char* data, int length, const char* title,
                             const TCString& proposal, const char* logFormat, const TCString& owner,
                             bool& cancelled) {
    const TCString caption = vdnTranslateString(title);
    TCString path = proposal;
    if (!dialogs_.askRequestFileToSave(path, caption)) {
        cancelled = true;
        return;
    }
    TCString reason;
    const TResult code = writeRequest(container_, path, data, length, reason);
    if (code != 0) {
        reportWriteFailure(
            code,
            tcs::format(vdnTranslateString("%s в файл \"%s\""), caption.c_str(), path.c_str()),
            reason);
    } else {
        ZQ_HLogFmtText(0, vdnTranslateString(logFormat), owner.c_str(), path.c_str());
    }
}

bool TCRequestFiles::saveAfterKeyGeneration(const unsigned char* signatureRequest,
                                            int signatureLength,
                                            const unsigned char* agreementRequest,
                                            int agreementLength, std::uint32_t mask,
                                            const TCString& owner, const TCString& base) {
    bool cancelled = false;
    // The mask bit and a length above 0 are both needed, since the key change reports a request it
    // did not make as length 0. The default mask 0x38000 contains 0x20000 and 0x10000, so it
    // allows both requests.
    if ((mask & kChangeSignatureKey) && signatureLength > 0) {
        saveOne(signatureRequest, signatureLength, "Сохранение запроса на сертифкат ключа ЭП",
                base + ".rq7",
                "Запрос на сертифкат ключа ЭП, владелец - \"%s\", сохранен в файл \"%s\"", owner,
                cancelled);
        // Cancelling the first file also skips the question for the second.
        if (cancelled)
            return true;
    }
    if ((mask & kChangeAgreementKey) && agreementLength > 0) {
        saveOne(agreementRequest, agreementLength, "Сохранение запроса на сертифкат ключа связи",
                base + "_ka.rq7",
                "Запрос на сертифкат ключа связи, владелец - \"%s\", сохранен в файл \"%s\"", owner,
                cancelled);
    }
    return true;
}

void TCRequestFiles::saveRequests() {
    if (saveRequestFile(kSignatureRequestKind))
        saveRequestFile(kAgreementRequestKind);
}

bool TCRequestFiles::saveRequestFile(int kind) {
    std::vector<unsigned char> buffer(kObjectBufferSize);
    int length = kObjectBufferSize;
    // A kind the container cannot supply ends quietly with false, without a box; saveRequests then
    // does not try the second request.
    if (isErrorCode(container_.getX509Object(buffer.data(), length, kind)) || length <= 0)
        return false;
    TCString title = vdnTranslateString("Запись запроса на сертификат ключей ");
    TCString path;
    // A container that is not a file has no folder to propose, so the dialog starts with an empty
    // path and a title without the kind of key.
    if (container_.isFile()) {
        path = requestFilesBase(container_) + requestSuffix(kind);
        title += kindWord(kind);
    }
    if (!dialogs_.askRequestFileToSave(path, title))
        return false;
    TCString reason;
    const TResult code = writeRequest(container_, path, buffer.data(), length, reason);
    const TCString owner = container_.commonName();
    if (code != 0) {
        reportWriteFailure(code,
                           tcs::format(vdnTranslateString("Сохранение запроса на сертифкат ключа "
                                                          "%s, владелец - \"%s\", в файл \"%s\""),
                                       kindWord(kind), owner.c_str(), path.c_str()),
                           reason);
    } else {
        ZQ_HLogFmtText(0,
                       vdnTranslateString("Запрос на сертифкат ключа %s, владелец - \"%s\", "
                                          "сохранен в файл \"%s\""),
                       kindWord(kind), owner.c_str(), path.c_str());
    }
    // Narrower than the test above: a code that is not 0 but is no error is reported, yet still
    // counts as saved.
    return !isErrorCode(code);
}

bool TCRequestFiles::loadCertificatesFromFiles() {
    const TLyX509Base* request = container_.getSelfReq();
    if (!request) {
        dialogs_.message(vdnTranslateString("В контейнере отсутсвует хотя бы  однин запрос на "
                                            "сертификат!"),
                         TCStepMessageKind::Error);
        return false;
    }
    // This list drives the loop below. Identifiers leave it as their certificates are registered,
    // and an empty one gives true without asking for a file.
    TCStringList pendingIds = container_.requestIds();
    const TCString title =
        tcs::format(vdnTranslateString("Загрузка сертифката ключей владельца \"%s\""),
                    request->ownerName().c_str());
    // With several requests waiting, a chain can serve them all from one file, so that type is
    // offered first; for a single request the plain certificate comes first.
    const bool chainFirst = pendingIds.count() > 1;
    const TCString filter = vdnTranslateString(
        chainFirst ? "Файлы цепочек сертификатов(p7b)|*.p7b|Файлы сертификатов(crt)|*.crt|Файлы "
                     "сертификатов(cer)|*.cer|Все файлы|*.*"
                   : "Файлы сертификатов(crt)|*.crt|Файлы цепочек сертификатов(p7b)|*.p7b|Файлы "
                     "сертификатов(cer)|*.cer|Все файлы|*.*");
    const TCString extension = chainFirst ? "p7b" : "crt";
    // Beside the container, where its requests were saved.
    TCString path = requestFilesBase(container_) + "." + extension;
    bool result = true;
    while (!pendingIds.empty()) {
        // The path is kept between rounds, so the next dialog is given the last chosen file.
        // Cancelling gives false even when earlier rounds have registered something.
        if (!dialogs_.openFileDialog(path, title, filter, extension))
            return false;
        // The extension alone picks the reader: anything but ".p7b", in either case, is read as a
        // single certificate.
        result = extensionOf(path) == ".p7b" ? registerChainFile(path, pendingIds)
                                             : registerCertificateFile(path, pendingIds);
        if (!result)
            break;
    }
    return result;
}

// An unreadable file, a certificate without a matching request and one the user declines all
// return true, so another file can be chosen. False is kept for a failure to encode or store the
// certificate.
bool TCRequestFiles::registerCertificateFile(const TCString& path, TCStringList& pendingIds) {
    TLyX509 certificate;
    if (isErrorCode(certificate.loadFromFile(path))) {
        reportStepFailure(dialogs_, kStepNoCodeText,
                          tcs::format(vdnTranslateString("Ошибка загрузки сертифката ключей из "
                                                         "файла \"%s\""),
                                      path.c_str()));
        return true;
    }
    const long index = pendingIds.indexOf(certificate.getKeyIDStr());
    if (index < 0) {
        dialogs_.message(vdnTranslateString("Загруженный сертификат не соответствует ни одному "
                                            "запросу, хранящемуся в контейнере!"),
                         TCStepMessageKind::Error);
        return true;
    }
    // The callback is asked for each file, so a change of the setting between files takes effect.
    if (viewBeforeRegister_() &&
        !dialogs_.checkObject(certificate, vdnTranslateString("Просмотр загруженного")))
        return true;
    unsigned char* der = nullptr;
    const int length = certificate.toDER(&der);
    // An encoding that yields no bytes is turned into a format error and takes the same failure
    // path as a refusal by the container.
    const TResult code = length > 0 ? container_.putStorageCertificate(der, length) : kErrBadFormat;
    // Freed before the result is examined, so both ways out release the buffer; OPENSSL_free
    // accepts null.
    OPENSSL_free(der);
    if (isErrorCode(code)) {
        reportRegistrationFailure(dialogs_, code);
        return false;
    }
    // Removed after the container has taken the certificate, so a failure leaves the request
    // waiting. The index is still right because nothing has changed the list since the search.
    pendingIds.free(static_cast<std::size_t>(index));
    return true;
}

bool TCRequestFiles::registerChainFile(const TCString& path, TCStringList& pendingIds) {
    TCXCertsChain chain;
    if (isErrorCode(chain.readP7(path))) {
        reportStepFailure(dialogs_, kStepNoCodeText,
                          tcs::format(vdnTranslateString("Ошибка загрузки цепочки сертифкатов "
                                                         "ключей из файла \"%s\""),
                                      path.c_str()));
        return true;
    }
    // Tested before the update is opened, so a chain unrelated to the requests is turned away
    // without touching the container.
    if (!chain.containsAnyCert(pendingIds)) {
        dialogs_.message(vdnTranslateString("Загруженная цепочка не содержит ни одного "
                                            "сертификата, который бы соответствовал запросам, "
                                            "хранящимся в контейнере!"),
                         TCStepMessageKind::Error);
        return true;
    }
    if (viewBeforeRegister_() && !dialogs_.showCertChain(chain))
        return true;
    // From here on the additions form one update, which has to be ended or cancelled. The returns
    // above need neither, because they come before it.
    if (const TResult code = container_.beginUpdate(); isErrorCode(code)) {
        reportRegistrationFailure(dialogs_, code);
        return false;
    }
    for (int i = 0; i < chain.count(); ++i) {
        const TLyX509& certificate = *chain.at(i);
        if (container_.findCert(certificate))
            continue;
        const TResult code = container_.addCertificate(certificate);
        if (isErrorCode(code)) {
            reportStepFailure(
                dialogs_, code,
                tcs::format(vdnTranslateString("Регистрация сертификата ключей, "
                                               "владелец: \"%s\", в контейнере "
                                               "личных ключей владельца \"%s\""),
                            certificate.ownerName().c_str(), container_.commonName().c_str()));
            // One failed addition gives up the whole update, and a failure to cancel gets a box of
            // its own. Identifiers already taken from the list are not put back; returning false
            // makes loadCertificatesFromFiles stop, so it does not use the shortened list again.
            if (const TResult cancelled = container_.cancelUpdate(); isErrorCode(cancelled))
                reportRegistrationFailure(dialogs_, cancelled);
            return false;
        }
        // A chain also carries certificates that answer no request, such as those of issuers; they
        // give -1 and leave the list alone.
        const long index = pendingIds.indexOf(certificate.getKeyIDStr());
        if (index >= 0)
            pendingIds.free(static_cast<std::size_t>(index));
    }
    // The additions count as registered once the update has ended without an error, so a failure
    // here stops the loading like a failed addition.
    if (const TResult code = container_.endUpdate(); isErrorCode(code)) {
        reportRegistrationFailure(dialogs_, code);
        return false;
    }
    return true;
}

void TCRequestFiles::printRequests() {
    std::vector<const TLyX509Base*> requests;
    for (int i = 0; i < container_.reqCount(); ++i) {
        if (const TLyX509Base* request = container_.getReqAt(i))
            requests.push_back(request);
    }
    // Without requests no print dialog opens. The pointers belong to the container and are used at
    // once, before it can change.
    if (!requests.empty())
        dialogs_.printObjects(requests, 2);
}
