/*
 * Moves certificate requests from a key container to the certificate service and brings the issued
 * certificates back. registerAll and issueAll hand their work to forEachKind, which makes one call
 * per key; that call takes the request out with readRequest and then either registers it or lets
 * storeIssued have it issued and saved. statusTable and fetchCertificates walk the request ids of
 * the container instead and ask the service about them one by one. The container behind csp_ is
 * shared by all these paths, and they return kLyXNoContainer when it is null or empty.
 */
#include "jcmp/cspjcmpclient.h"

#include <vector>

#include "baselib/logging.h"
#include "baselib/messages.h"
#include "baselib/translation.h"
#include "chaincheck.h"
#include "pkiapi/container.h"
#include "pkicore/certchain.h"
#include "pkicore/lyxcodes.h"
#include "pkicore/signedreq.h"

namespace {

// Capacities in bytes: 16384 for a request read from the container, 32768 for the object the
// service issues. Each is also passed as the initial length, which the call then overwrites with
// the real size.
constexpr int kRequestBufferSize = 0x4000;
constexpr int kIssuedBufferSize = 0x8000;
constexpr int kObjectTypeSignedRequest = 8;
constexpr int kObjectTypeBareRequest = 3;
constexpr int kObjectTypeCertificate = 2;

// The request kind of the container that the kind bits name; bit 2 wins over bit 1.
struct TCRequestChoice {
    int kind;
    bool bare;
    const char* word;  // the key's word, Russian
};

// With both key bits set the agreement key is chosen, so whoever wants both keys has to call once
// for each, as forEachKind does. With neither bit set the signature request comes out, so the
// result does not show whether a key was asked for at all; readRequest tests that separately.
TCRequestChoice chooseRequest(int kinds) {
    if (kinds & kKindAgreement) {
        const bool bare = (kinds & kKindAgreementBare) != 0;
        return {bare ? kLyXObjKaRequestBare : kLyXObjKaRequest, bare, TR_NOOP("связи")};
    }
    const bool bare = (kinds & kKindSignatureBare) != 0;
    return {bare ? kLyXObjSignRequestBare : kLyXObjSignRequest, bare, TR_NOOP("ЭП")};
}

// The key's kind in words without the blank that joins it to "ключа".
TCString kindWords(const TLyX509Base& request) {
    return tcs::trim(request.getKindDescirption(false));
}

}  // namespace

TLyXCspJCMPClient::TLyXCspJCMPClient(TLyX509Csp* csp) : csp_(csp) {}

TLyXCspJCMPClient::~TLyXCspJCMPClient() = default;

bool TLyXCspJCMPClient::hasContainer() const {
    return csp_ != nullptr && !csp_->empty();
}

// The full request is probed first and the bare one only when that fails, so a bare bit means that
// no full request was found for the key. A full signature request beside a bare agreement request
// gives kKindSignature | kKindAgreement | kKindAgreementBare.
int TLyXCspJCMPClient::availableKinds() const {
    if (!hasContainer()) {
        return 0;
    }
    const auto present = [this](int kind) {
        unsigned length = 0;
        // No buffer is passed because only the return code counts here; the length is thrown away.
        return !isErrorCode(csp_->LyX_GetX509Object(nullptr, &length, kind));
    };
    int kinds = 0;
    if (present(kLyXObjSignRequest)) {
        kinds |= kKindSignature;
    } else if (present(kLyXObjSignRequestBare)) {
        kinds |= kKindSignature | kKindSignatureBare;
    }
    if (present(kLyXObjKaRequest)) {
        kinds |= kKindAgreement;
    } else if (present(kLyXObjKaRequestBare)) {
        kinds |= kKindAgreement | kKindAgreementBare;
    }
    return kinds;
}

// On entry length is the capacity of buffer, on return the size the container reported. Once there
// is a container, word is set even when the request turns out to be missing, because the log texts
// need it.
TResult TLyXCspJCMPClient::readRequest(int kinds, unsigned char* buffer, int& length,
                                       TCString& word) {
    if (!hasContainer()) {
        return kLyXNoContainer;
    }
    const TCRequestChoice choice = chooseRequest(kinds);
    word = vdnTranslateString(choice.word);
    // Only the two key bits may count as a match; the bare and option bits in kinds say nothing
    // about presence. Asking for kKindSignature in a container that holds just an agreement
    // request leaves 0 here, and the miss is logged only if kKindLogMissing was given.
    if ((kinds & availableKinds() & (kKindSignature | kKindAgreement)) == 0) {
        if (kinds & kKindLogMissing) {
            ZQ_HLogFmtText(
                kLyXNoContainer,
                vdnTranslateString(
                    "В текущем контейнере отсутствует требуемый запрос на сертификат ключа %s!"),
                word.c_str());
        }
        return kLyXNoContainer;
    }
    unsigned size = length > 0 ? static_cast<unsigned>(length) : 0;
    const TResult code = csp_->LyX_GetX509Object(buffer, &size, choice.kind);
    length = static_cast<int>(size);
    if (isErrorCode(code)) {
        ZQ_HLogFmtText(
            code,
            vdnTranslateString("Загрузка запроса на сертификат ключей %s, владелец \"%s\". %s!"),
            word.c_str(), csp_->commonName().c_str(), BLIB_GetTextMessage(code).c_str());
    }
    return code;
}

// Decides locally whether the service would issue for this request at once, by comparing how the
// request was confirmed with the restrictions the service published. Any doubt, such as a request
// that does not parse or has no issuer, gives false, and registerOne then falls back to plain
// registration.
bool TLyXCspJCMPClient::issueAllowed(const unsigned char* request, int length) {
    // Zero stands for "not read yet". A failed read leaves the value at 0, so the enabled test
    // below refuses and the next call asks the service again; a nonzero answer is kept for the
    // life of the client.
    if (cachedRestrictions_ == 0) {
        getIssuingRestrictions(cachedRestrictions_);
    }
    if (!(cachedRestrictions_ & kJcmpIssuingEnabled) || length <= 0 || request == nullptr) {
        return false;
    }
    TLyXSignedReq signedRequest;
    if (isErrorCode(signedRequest.fromDER(request, static_cast<std::size_t>(length)))) {
        return false;
    }
    // A request that carries no certificates gets its list from the container, since lastIssuer
    // below needs one to find the issuer.
    if (signedRequest.numCert() == 0) {
        signedRequest.initCertList(getCspCertificateDefFunc(), csp_);
    }
    if (signedRequest.lastIssuer() == nullptr) {
        return false;
    }
    if (signedRequest.confirmedByStart() && !(cachedRestrictions_ & kJcmpAcceptStartConfirmed)) {
        return false;
    }
    if (signedRequest.confirmedBySelf() && !(cachedRestrictions_ & kJcmpAcceptSelfConfirmed)) {
        return false;
    }
    return !signedRequest.isPretermChanged() || (cachedRestrictions_ & kJcmpAcceptPretermChanged);
}

// Sends a signed request for issuing and saves the answer in the container. The request bytes must
// stay valid throughout the call, and word only serves the log text.
TResult TLyXCspJCMPClient::storeIssued(const unsigned char* request, int length,
                                       const TCString& word) {
    if (!hasContainer()) {
        return kLyXNoContainer;
    }
    std::vector<unsigned char> issued(kIssuedBufferSize);
    int size = kIssuedBufferSize;
    int type = 0;
    TCIssueOptions options;
    options.flags = kIssueFullChain;
    TResult code =
        issueObject(kObjectTypeSignedRequest, request, length, type, issued.data(), size, &options);
    if (!isErrorCode(code) && size == 0) {
        code = kLyXCertNotFound;
    }
    if (isErrorCode(code)) {
        return code;
    }
    ZQ_HLogFmtText(code,
                   vdnTranslateString("Запрос на сертификат ключей  %s, владелец \"%s\",успешно "
                                      "удовлетворен на службе сертификатов, расположенной по "
                                      "адресу: %s."),
                   word.c_str(), csp_->commonName().c_str(), baseUrl().c_str());
    if (type == kObjectTypeCertificate) {
        return csp_->putStorageCertificate(issued.data(), static_cast<unsigned>(size));
    }
    TCXCertsChain chain;
    if (code = chain.fromBin(issued.data(), static_cast<std::size_t>(size)); isErrorCode(code)) {
        return code;
    }
    // The chain must pass the check against the trusted roots before saveCrtChain sees it. The key
    // id of the first certificate merely names the chain in the message and is empty when there is
    // no first certificate.
    const TLyX509* first = chain.getFirst();
    const TCChainVerdict verdict =
        checkServiceChain(chain, trustedRoots(), first != nullptr ? first->getKeyIDStr() : "");
    if (isErrorCode(verdict.code)) {
        // The message goes through "%s" so that a percent sign inside it is not read as a format.
        return fail(verdict.code, "%s", verdict.message.c_str());
    }
    return csp_->saveCrtChain(chain, false);
}

// Handles exactly one key: kinds must carry a single key bit, otherwise chooseRequest settles on
// the agreement key.
TResult TLyXCspJCMPClient::registerOne(int kinds) {
    std::vector<unsigned char> request(kRequestBufferSize);
    int length = kRequestBufferSize;
    TCString word;
    TResult code = readRequest(kinds, request.data(), length, word);
    if (isErrorCode(code)) {
        return code;
    }
    const bool bare = chooseRequest(kinds).bare;
    // Immediate issuing needs a full request, the caller's consent and the service's permission.
    // The order matters, because issueAllowed may contact the service and is reached only when the
    // two cheap tests have passed.
    if (!bare && (kinds & kKindIssueWhenAllowed) && issueAllowed(request.data(), length)) {
        return storeIssued(request.data(), length, word);
    }
    code = registerObject(request.data(), length,
                          bare ? kObjectTypeBareRequest : kObjectTypeSignedRequest, false);
    if (!isErrorCode(code)) {
        ZQ_HLogFmtText(code,
                       vdnTranslateString("Запрос на сертификат ключей  %s, владелец \"%s\", "
                                          "успешно отправлен на службу сертификатов, "
                                          "расположенную по адресу: %s."),
                       word.c_str(), csp_->commonName().c_str(), baseUrl().c_str());
    }
    return code;
}

TResult TLyXCspJCMPClient::issueOne(int kinds) {
    std::vector<unsigned char> request(kRequestBufferSize);
    int length = kRequestBufferSize;
    TCString word;
    const TResult code = readRequest(kinds, request.data(), length, word);
    if (isErrorCode(code)) {
        return code;
    }
    return storeIssued(request.data(), length, word);
}

// Calls one for the signature key and then for the agreement key, each time with a single key bit
// plus the unchanged bare and option bits. With both keys and kKindLogMissing set, one receives
// signature | log missing first and agreement | log missing second.
TResult TLyXCspJCMPClient::forEachKind(int kinds, TResult (TLyXCspJCMPClient::*one)(int)) {
    if (!hasContainer()) {
        return kLyXNoContainer;
    }
    constexpr int kKeys = kKindSignature | kKindAgreement;
    // Without a key bit the caller means whatever the container holds. If it holds no request,
    // neither branch below runs and the result is kResultOk.
    if (!(kinds & kKeys)) {
        kinds |= availableKinds();
    }
    const int others = kinds & ~kKeys;
    TResult result = kResultOk;
    if (kinds & kKindSignature) {
        result = (this->*one)(others | kKindSignature);
    }
    // An error on the signature key ends the run, so its code is not overwritten by the second
    // call.
    if (!isErrorCode(result) && (kinds & kKindAgreement)) {
        return (this->*one)(others | kKindAgreement);
    }
    return result;
}

TResult TLyXCspJCMPClient::registerAll(int kinds) {
    return forEachKind(kinds, &TLyXCspJCMPClient::registerOne);
}

TResult TLyXCspJCMPClient::issueAll(int kinds) {
    return forEachKind(kinds, &TLyXCspJCMPClient::issueOne);
}

// Appends to text without clearing it. A status query that fails does not end the table: its error
// message fills the status column of that row, and the function still returns kResultOk.
TResult TLyXCspJCMPClient::statusTable(TCString& text, bool asHtml) {
    if (!hasContainer()) {
        return kLyXNoContainer;
    }
    TCStringList ids;
    csp_->getReqsIDList(ids);
    if (asHtml) {
        text += vdnTranslateString(
            "<table width= \"100%\"  cellpadding=\"5\"><tr bgcolor=\"#00DCEAF8\"><th>Владелец</th>"
            "<th>Тип</th><th>ID</th><th>Статус</th></tr>");
    }
    const TCBaseUserKeysContext* container = csp_->container();
    for (const TCStringEntry& entry : ids) {
        const TCString& id = entry.text;
        const int objectClass = container->getRequestClass(id);
        // An id without a request class (-1) or without a request object gets no row.
        const TLyXSignedReq* request = objectClass == -1 ? nullptr : container->getReq(id);
        if (request == nullptr) {
            continue;
        }
        int value = 0;
        TCString description;
        const TResult code = getStatus(objectClass, id, value, &description);
        const bool failed = isErrorCode(code);
        const TCString status = failed ? BLIB_GetTextMessage(code) : description;
        if (asHtml) {
            text += tcs::format(
                vdnTranslateString("<tr><td>%s</td><td>Ключ %s</td><td>%s</td><td><font "
                                   "color=\"%s\"> %s </font></td></tr>"),
                request->ownerName().c_str(), kindWords(*request).c_str(), id.c_str(),
                failed ? "maroon" : "navy", status.c_str());
        } else {
            text += tcs::format(
                vdnTranslateString("Владелец:%s, ID:%s, тип: ключ %s, статус: \"%s\"\n"),
                request->ownerName().c_str(), id.c_str(), kindWords(*request).c_str(),
                status.c_str());
        }
    }
    if (asHtml) {
        text += "</table>";
    }
    return kResultOk;
}

// Adds to seen and stored without resetting them, so the caller sets their starting values. Three
// requests of which one is not ready raise seen by 3 and stored by 2. A failed query, load or save
// ends the loop with its code, while a request that is merely not ready or got the wrong chain is
// passed over.
TResult TLyXCspJCMPClient::fetchCertificates(int& seen, int& stored, int options) {
    if (!hasContainer()) {
        return kLyXNoContainer;
    }
    TCStringList ids;
    csp_->getReqsIDList(ids);
    TResult result = kResultOk;
    for (const TCStringEntry& entry : ids) {
        const TCString& id = entry.text;
        const TLyXSignedReq* request = csp_->container()->getReq(id);
        if (request == nullptr) {
            continue;
        }
        ++seen;
        // Copies: storing a chain below drops the request from the container.
        const TCString owner = request->ownerName();
        const TCString kind = kindWords(*request);
        if (options & kFetchStatusFirst) {
            int value = 0;
            TCString description;
            result = getStatus(lyxClassSignedRequest, id, value, &description);
            if (isErrorCode(result)) {
                break;
            }
            // The query itself succeeded, so result is a success code here. It is passed to fail
            // only to have the text logged and kept as the last message, and the loop goes on.
            if (value != kJcmpStatusReady) {
                fail(result,
                     TR_NOOP("Запрос на сертификат ключа %s, владелец \"%s\", имеет статус "
                             "\"%s\". Загрузка сертификата будет пропущена."),
                     kind.c_str(), owner.c_str(), description.c_str());
                continue;
            }
        }
        TCXCertsChain chain;
        result = loadChain(chain, id);
        if (isErrorCode(result)) {
            break;
        }
        // The chain has to contain the certificate for the very id that was asked for. A mismatch
        // is reported through fail, but result keeps the success of loadChain, so this alone does
        // not make the whole run fail.
        if (chain.byKeyIDStr(id) == nullptr) {
            fail(kLyXCertNotFound,
                 TR_NOOP("В полученной цепочке отсутсвует требуемый сертификат с ID:%s."),
                 id.c_str());
            continue;
        }
        result = csp_->saveCrtChain(chain, false);
        if (isErrorCode(result)) {
            fail(result, TR_NOOP("Сохранение полученной цепочки сертификата, id:%s. %s!"),
                 id.c_str(), BLIB_GetTextMessage(result).c_str());
            break;
        }
        ++stored;
    }
    return result;
}
