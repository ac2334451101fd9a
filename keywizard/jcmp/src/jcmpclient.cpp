/*
 * Implements the operations of the certificate service: register, issue, status, load and the
 * query for issuing restrictions. An operation runs prepareRequest, sets its body and path, sends,
 * parses the reply and then takes its fields from the JSON in exchange_. The outcome passes
 * through setResult, which stores lastCode_ and lastMessage_, logs and dumps the exchange. Because
 * exchange_ and these last values are shared by all operations, a reply must be read before the
 * next operation starts.
 */
#include "jcmp/jcmpclient.h"

#include <cstdarg>
#include <cstring>
#include <exception>

#include "baselib/files.h"
#include "baselib/logging.h"
#include "baselib/messages.h"
#include "baselib/translation.h"
#include "chaincheck.h"
#include "exchangedump.h"
#include "httpexchange.h"
#include "jcmpcodes.h"
#include "jsonreply.h"
#include "pkicore/certchain.h"
#include "pkicore/lyxcodes.h"
#include "pkicore/pkcs7.h"
#include "requestbody.h"

namespace {

constexpr int kLoadBufferSize = 0x4000;
constexpr const char* kContentType = "application/json; charset=utf-8";

struct TCOperationCaption {
    const char* pathStart;
    const char* caption;
};
// Matched by the start of the path, since some paths carry arguments: "status/8/ID" finds the
// "status" entry. A path without an entry is shown as it stands.
constexpr TCOperationCaption kOperationCaptions[] = {
    {"register", TR_NOOP("Зарегистрировать запрос")},
    {"issue", TR_NOOP("Издать сертификат")},
    {"status", TR_NOOP("Получить статус")},
    {"load", TR_NOOP("Получить объект")},
};

// A null pointer is accepted only with length 0. Negative lengths are refused because they are
// later converted to std::size_t.
bool validObject(const unsigned char* der, int length) {
    return length >= 0 && (der != nullptr || length == 0);
}

// The Base64 text of a reply field decoded; empty when it does not decode.
std::string decodeBase64(const TCString& text) {
    std::string bytes;
    if (!tcs::fromBase64(text, bytes)) {
        bytes.clear();
    }
    return bytes;
}

// Copies a decoded object into the caller's buffer; false when it does not fit. Either way
// length becomes the object's size.
bool copyObject(const std::string& object, unsigned char* buffer, int& length) {
    // The capacity has to be saved before length is overwritten. A 20000-byte object for a
    // 16384-byte buffer returns false with length 20000, and nothing is copied.
    const int capacity = length;
    length = static_cast<int>(object.size());
    if (length > capacity) {
        return false;
    }
    std::memcpy(buffer, object.data(), object.size());
    return true;
}

}  // namespace

// State of the current operation, defined here so that the class's header does not depend on the
// HTTP and JSON types.
struct TCjCMPClient::TCExchange {
    TCHttpExchange http;
    std::string requestBody;
    bool isPost = false;
    TCJson reply;
};

TCjCMPClient::TCjCMPClient(const TCString& baseUrl)
    : exchange_(std::make_unique<TCExchange>()), trustedRoots_(std::make_unique<TLyX509List>()) {
    setBaseUrl(baseUrl);
}

// Defaulted here and not in the header, because unique_ptr needs the complete TCExchange to delete
// it.
TCjCMPClient::~TCjCMPClient() = default;

// The closing slash lets setOperation join by plain concatenation: "service/api" becomes
// "service/api/", and "register" then gives "service/api/register".
void TCjCMPClient::setBaseUrl(const TCString& url) {
    baseUrl_ = url;
    // An empty address stays empty: no service is configured.
    if (!baseUrl_.empty() && baseUrl_.back() != '/') {
        baseUrl_ += '/';
    }
}

// The old list is cleared first and the new one is parsed into a local, so a file that cannot be
// read or parsed leaves the list empty, neither with the former roots nor half filled.
TResult TCjCMPClient::setTrustedCaFile(const TCString& path) {
    trustedRoots_->clear();
    std::string content;
    if (!readWholeFile(path, content)) {
        return kLyXFileRead;
    }
    TLyX509List roots;
    const TResult code = roots.fromBin(content.data(), content.size());
    if (isErrorCode(code)) {
        return code;
    }
    *trustedRoots_ = std::move(roots);
    return code;
}

const TLyX509List& TCjCMPClient::trustedRoots() const {
    return *trustedRoots_;
}

// Has to come first in every operation, so that no body, reply or message of the previous one
// shows through. lastCode_ is not touched here; it is set once the outcome is known.
void TCjCMPClient::prepareRequest() {
    exchange_->http.reset();
    exchange_->requestBody.clear();
    exchange_->reply = nullptr;
    lastMessage_.clear();
}

void TCjCMPClient::setOperation(const TCString& path) {
    operation_ = path;
    url_ = baseUrl_ + path;
}

bool TCjCMPClient::post() {
    return send(true);
}

bool TCjCMPClient::get() {
    return send(false);
}

// Returns true when an answer arrived, whatever its HTTP status. On false the failure has already
// been stored and reported, so the caller just returns lastCode_.
bool TCjCMPClient::send(bool isPost) {
    exchange_->isPost = isPost;
    try {
        if (exchange_->http.perform(isPost, url_, kContentType, exchange_->requestBody)) {
            return true;
        }
        setResult(exchange_->http.failureCode, exchange_->http.failureMessage);
    } catch (const std::exception& error) {
        setResult(kJcmpHttpFailure, cleanExceptionText(error.what()));
    }
    return false;
}

TResult TCjCMPClient::parseResponse() {
    TCString message;
    // This value stands if the parser throws; the partly built reply is then dropped.
    TResult code = kJcmpCommonFailure;
    try {
        code = parseReplyBody(exchange_->http.responseBody, exchange_->http.status,
                              exchange_->reply, message);
    } catch (const std::exception& error) {
        exchange_->reply = nullptr;
        message = cleanExceptionText(error.what());
    }
    return setResult(code, message);
}

// An empty message stands for "use the default": an error gets the text belonging to its code, a
// success gets an empty text.
TResult TCjCMPClient::setResult(TResult code, const TCString& message) {
    lastCode_ = code;
    if (!message.empty()) {
        lastMessage_ = message;
    } else {
        lastMessage_ = isErrorCode(code) ? qmrMessageByCode(code) : TCString();
    }
    return reportResult();
}

// Errors are logged regardless of the options, successes only with kJcmpLogSuccess. The dump
// follows in both cases.
TResult TCjCMPClient::reportResult() {
    if (isErrorCode(lastCode_)) {
        ZQ_HLogFmtText(lastCode_, vdnTranslateString("Ошибка выполнения запроса '%s': %s"),
                       describeOperation(false).c_str(), lastMessage_.c_str());
    } else if (options_ & kJcmpLogSuccess) {
        ZQ_HLogFmtText(lastCode_, vdnTranslateString("Результат выполнения запроса '%s': %s"),
                       describeOperation(true).c_str(), lastMessage_.c_str());
    }
    dumpExchange();
    return lastCode_;
}

// Called last, after the reply's fields have been taken. An error from the reply takes precedence;
// only when the reply counted as a success does a status such as 404 turn into jcmpCodeOf(404).
TResult TCjCMPClient::checkHttpStatus() {
    const long status = exchange_->http.status;
    if (!isErrorCode(lastCode_) && status >= 400) {
        lastCode_ = jcmpCodeOf(static_cast<std::uint32_t>(status));
    }
    return lastCode_;
}

// The success form gives the method and raw path, as in "POST register", and also heads the dump;
// the other form gives the translated caption for error texts.
TCString TCjCMPClient::describeOperation(bool successForm) const {
    if (successForm) {
        return (exchange_->isPost ? "POST " : "GET ") + operation_;
    }
    for (const TCOperationCaption& entry : kOperationCaptions) {
        if (tcs::startsWith(operation_, entry.pathStart)) {
            return vdnTranslateString(entry.caption);
        }
    }
    return operation_;
}

void TCjCMPClient::dumpExchange() const {
    if (!(options_ & kJcmpDumpExchange)) {
        return;
    }
    try {
        appendExchangeDump(url_, describeOperation(true), exchange_->requestBody, exchange_->http);
    } catch (const std::exception&) {
        // The dump is a diagnostic aid; the operation's result does not depend on it.
    }
}

// format is translated before the arguments are put in, so a literal has to be marked with TR_NOOP
// and keep its placeholders in order.
TResult TCjCMPClient::fail(TResult code, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const TCString text = tcs::vformat(vdnTranslateString(format), args);
    va_end(args);
    // reportResult logs errors itself but may stay silent on a success code, so the text of a
    // non-error notice is logged here. fetchCertificates relies on this for requests that are not
    // ready.
    if (!isErrorCode(code)) {
        ZQ_HLogFmtText(code, "%s", text.c_str());
    }
    return setResult(code, text);
}

// An invalid object is refused before anything is sent, and the path is not yet set at that point.
TResult TCjCMPClient::registerObject(const unsigned char* der, int length, int type,
                                     bool ignoreSimilar) {
    prepareRequest();
    if (!validObject(der, length)) {
        return setResult(kJcmpBadParameter, {});
    }
    exchange_->requestBody =
        makeObjectBody(type, tcs::toBase64(der, static_cast<std::size_t>(length)),
                       registerOptionsPart(ignoreSimilar));
    setOperation("register");
    if (!post() || isErrorCode(parseResponse())) {
        return lastCode_;
    }
    return checkHttpStatus();
}

// bufferLength is the capacity on entry and the object's size after copying. outType is set before
// the object is decoded, so it means something only when the call succeeds.
TResult TCjCMPClient::issueObject(int type, const unsigned char* der, int length, int& outType,
                                  unsigned char* buffer, int& bufferLength,
                                  const TCIssueOptions* options) {
    prepareRequest();
    if (!validObject(der, length) || !validObject(buffer, bufferLength)) {
        return setResult(kJcmpBadParameter, {});
    }
    exchange_->requestBody = makeObjectBody(
        type, tcs::toBase64(der, static_cast<std::size_t>(length)), issueOptionsPart(options));
    setOperation("issue");
    if (!post() || isErrorCode(parseResponse())) {
        return lastCode_;
    }
    const TCString prefix =
        vdnTranslateString("Обработка отклика издания сертификатата, id запроса:");
    const TCJson& reply = exchange_->reply;
    outType = jsonInt(reply, "x509object.type", 0);
    // jsonInt was given 0 as its default, so a missing type and a type of 0 are both treated as a
    // missing field.
    if (outType == 0) {
        return fail(kJcmpMissingField, "%s. %s!", prefix.c_str(),
                    jsonMissingFieldText("x509object.type").c_str());
    }
    TCString base64;
    TCString missing;
    if (!jsonText(reply, "x509object.base64object", base64, {}, &missing)) {
        return fail(kJcmpMissingField, "%s. %s!", prefix.c_str(), missing.c_str());
    }
    const std::string object = decodeBase64(base64);
    if (object.empty()) {
        return fail(kJcmpParseError, TR_NOOP("%s. Ошибка декодирования принятых данных!"),
                    prefix.c_str());
    }
    // copyObject has already put the needed size into bufferLength, so the message shows the size
    // required and the caller can see it too.
    if (!copyObject(object, buffer, bufferLength)) {
        return fail(kJcmpBufferTooSmall,
                    TR_NOOP("%s. Размер буфера данных ментше требуемого (%d)!"), prefix.c_str(),
                    bufferLength);
    }
    return checkHttpStatus();
}

// description may be null, and the reply is then not required to contain that field. A value of 0
// counts as missing, so a successful call never yields 0.
TResult TCjCMPClient::getStatus(int objectClass, const TCString& id, int& value,
                                TCString* description) {
    prepareRequest();
    setOperation(tcs::format("status/%d/%s", objectClass, id.c_str()));
    if (!get() || isErrorCode(parseResponse())) {
        return lastCode_;
    }
    const TCJson& reply = exchange_->reply;
    value = jsonInt(reply, "objInfo.status.value", 0);
    if (value == 0) {
        return setResult(kJcmpMissingField, jsonMissingFieldText("objInfo.status.value"));
    }
    if (description != nullptr) {
        TCString missing;
        if (!jsonText(reply, "objInfo.status.description", *description, {}, &missing)) {
            return setResult(kJcmpMissingField, missing);
        }
    }
    return checkHttpStatus();
}

// Works like issueObject for the buffer: length goes in as capacity and comes back as the object's
// size, also when the object did not fit.
TResult TCjCMPClient::loadObject(int objectClass, const TCString& id, unsigned char* buffer,
                                 int& length) {
    prepareRequest();
    if (!validObject(buffer, length)) {
        return setResult(kJcmpBadParameter, {});
    }
    setOperation(tcs::format("load/%d/%s", objectClass, id.c_str()));
    if (!get() || isErrorCode(parseResponse())) {
        return lastCode_;
    }
    const TCString caption = getLyXCaption(objectClass, false);
    TCString base64;
    TCString missing;
    if (!jsonText(exchange_->reply, "x509object.base64object", base64, {}, &missing)) {
        return fail(kJcmpMissingField, TR_NOOP("Загрузка %s,id:%s. %s!"), caption.c_str(),
                    id.c_str(), missing.c_str());
    }
    const std::string object = decodeBase64(base64);
    if (object.empty()) {
        return fail(kJcmpParseError,
                    TR_NOOP("Загрузка %s,id:%s. Ошибка декодирования принятых данных!"),
                    caption.c_str(), id.c_str());
    }
    if (!copyObject(object, buffer, length)) {
        return fail(kJcmpBufferTooSmall,
                    TR_NOOP("Загрузка %s,id:%s. Размер буфера данных меньше требуемого (%d)!"),
                    caption.c_str(), id.c_str(), length);
    }
    return checkHttpStatus();
}

// Loads the object whose class object itself reports, through a buffer of 16384 bytes; a larger
// one fails in loadObject with kJcmpBufferTooSmall.
TResult TCjCMPClient::loadInto(TCASN1Base& object, const TCString& id) {
    std::vector<unsigned char> buffer(kLoadBufferSize);
    int length = kLoadBufferSize;
    if (isErrorCode(loadObject(object.getClass(), id, buffer.data(), length))) {
        return lastCode_;
    }
    if (isErrorCode(object.fromDER(buffer.data(), static_cast<std::size_t>(length)))) {
        fail(kLyXBadDer, TR_NOOP("Загрузка %s, id:%s. Ошибка DER-кодирования принятого объекта!"),
             object.caption().c_str(), id.c_str());
        return kLyXBadDer;
    }
    // The reply of loadObject is still in exchange_, so the status that came with the object can
    // be read here. 0 means that none was sent, and the cast leaves out types that carry no
    // status.
    const int status = jsonInt(exchange_->reply, "status.code", 0);
    if (auto* withStatus = dynamic_cast<TLyX509Base*>(&object); withStatus && status != 0) {
        withStatus->setStatus(status);
    }
    return lastCode_;
}

// Fills chain in two steps, the PKCS#7 container first and the certificates from it second, and
// then checks it against the trusted roots. chain may already be filled when an error is returned,
// so the caller must go by the code before using it.
TResult TCjCMPClient::loadChain(TCXCertsChain& chain, const TCString& id) {
    TLyXPkcs7 pkcs7;
    if (isErrorCode(loadInto(pkcs7, id))) {
        return lastCode_;
    }
    if (const TResult code = chain.fromPKCS7(pkcs7); isErrorCode(code)) {
        return fail(code, TR_NOOP("Проверка загруженной цепочки сертификата, id:%s. %s!"),
                    id.c_str(), BLIB_GetTextMessage(code).c_str());
    }
    const TCChainVerdict verdict = checkServiceChain(chain, *trustedRoots_, id);
    if (isErrorCode(verdict.code)) {
        return fail(verdict.code, "%s", verdict.message.c_str());
    }
    return verdict.code;
}

// restrictions is changed only after a complete, valid reply; on any error it keeps its value,
// which issueAllowed relies on for its cached copy.
TResult TCjCMPClient::getIssuingRestrictions(std::uint32_t& restrictions) {
    prepareRequest();
    setOperation("issuingRestrictions");
    if (!get()) {
        return lastCode_;
    }
    const long status = exchange_->http.status;
    // Stricter than checkHttpStatus: anything but 200 is an error here, even another success
    // status such as 204, since the flags are expected in the body.
    if (status != 200) {
        return setResult(jcmpCodeOf(static_cast<std::uint32_t>(status)),
                         vdnTranslateString("Ошибка выполнения запроса на сервере"));
    }
    TCString message;
    if (const TResult code =
            parseReplyObject(exchange_->http.responseBody, status, exchange_->reply, message);
        isErrorCode(code)) {
        return setResult(code, message);
    }
    const TCJson& reply = exchange_->reply;
    const struct {
        const char* name;
        std::uint32_t bit;
    } kFlags[] = {{"enabled", kJcmpIssuingEnabled},
                  {"acceptStartConfirmed", kJcmpAcceptStartConfirmed},
                  {"acceptSelfConfirmed", kJcmpAcceptSelfConfirmed},
                  {"acceptPretermChanged", kJcmpAcceptPretermChanged}};
    // A flag missing from the reply counts as false and clears its bit. If the reply has only
    // "enabled" set to true, kJcmpIssuingEnabled is set, the three accept bits are cleared and
    // bits outside the table stay as they were.
    for (const auto& flag : kFlags) {
        if (jsonBool(reply, flag.name, false)) {
            restrictions |= flag.bit;
        } else {
            restrictions &= ~flag.bit;
        }
    }
    // A successful read is a success of its own, not the outcome of the request before it.
    lastCode_ = kResultOk;
    // This success path does not go through setResult, so the dump has to be requested here.
    dumpExchange();
    return lastCode_;
}
