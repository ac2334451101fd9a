/*
 * Performs one blocking HTTP request through the loaded libcurl and gathers the answer in a
 * TCHttpExchange. perform clears the old exchange, sets up a fresh handle and runs it; during the
 * transfer libcurl calls onBody, onHeader and onDebug, which fill the same object through their
 * context pointer. A transport failure is turned into failureCode and failureMessage, with socket
 * errors mapped to their Windows Sockets numbers.
 */
#include "httpexchange.h"

#include <memory>

#include "baselib/sockerr.h"
#include "curllibrary.h"
#include "jcmpcodes.h"

namespace {

using CurlPtr = std::unique_ptr<CURL, void (*)(CURL*)>;
using CurlListPtr = std::unique_ptr<curl_slist, void (*)(curl_slist*)>;

// Strips any run of trailing CR and LF: "Host: a\r\n" becomes "Host: a", and a bare "\r\n" becomes
// empty, which the callers drop.
TCString withoutLineEnd(const char* data, std::size_t size) {
    TCString line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    return line;
}

// The hooks run inside libcurl: nothing may be thrown through it, and a short count stops the
// transfer.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* context) try {
    // The body arrives in pieces of arbitrary size, hence append. data is not zero-terminated, so
    // the length must be size * count.
    static_cast<TCHttpExchange*>(context)->responseBody.append(data, size * count);
    return size * count;
} catch (...) {
    return 0;
}

// Only the headers of the last answer are kept (an interim "100 Continue" is replaced).
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* context) try {
    auto* exchange = static_cast<TCHttpExchange*>(context);
    TCString line = withoutLineEnd(data, size * count);
    // A status line opens a new answer, so what was collected for the previous one is dropped. The
    // line itself is also kept as the first entry of responseHeaders.
    if (tcs::startsWith(line, "HTTP/")) {
        exchange->responseHeaders.clear();
        exchange->statusLine = line;
    }
    if (!line.empty()) {
        exchange->responseHeaders.push_back(std::move(line));
    }
    return size * count;
} catch (...) {
    return 0;
}

// The request header block as it went out, one line each.
int onDebug(CURL*, curl_infotype type, char* data, std::size_t size, void* context) try {
    if (type != CURLINFO_HEADER_OUT) {
        return 0;
    }
    auto* exchange = static_cast<TCHttpExchange*>(context);
    // Each outgoing header block replaces the one before it, so the dump shows the last request
    // sent.
    exchange->requestHeaders.clear();
    std::string_view block(data, size);
    while (!block.empty()) {
        const std::size_t end = block.find('\n');
        // A last line without a line feed gives end == npos; substr then takes the rest and the
        // step below ends the loop.
        const std::string_view raw = block.substr(0, end);
        TCString line = withoutLineEnd(raw.data(), raw.size());
        if (!line.empty()) {
            exchange->requestHeaders.push_back(std::move(line));
        }
        block = end == std::string_view::npos ? std::string_view() : block.substr(end + 1);
    }
    return 0;
} catch (...) {
    return 0;
}

// The Windows Sockets number of a transport failure, 0 when it is no socket error.
int socketErrorOf(CURLcode code, long osErrno) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return WSAHOST_NOT_FOUND;
        case CURLE_OPERATION_TIMEDOUT:
            return WSAETIMEDOUT;
        case CURLE_COULDNT_CONNECT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_INTERFACE_FAILED:
            // These codes do not name a cause by themselves, so the system errno decides. Without
            // one the result is 0 and perform reports the general kJcmpHttpFailure.
            return osErrno != 0 ? wsaErrorFromErrno(static_cast<int>(osErrno)) : 0;
        default:
            return 0;
    }
}

}  // namespace

// Only the last carriage return is looked at, and the character after it is overwritten as well:
// "a\r\nb" becomes "a. b".
TCString cleanExceptionText(TCString text) {
    const std::size_t cr = text.rfind('\r');
    if (cr != TCString::npos && cr + 1 < text.size()) {
        text[cr] = '.';
        text[cr + 1] = ' ';
    }
    return text;
}

void TCHttpExchange::reset() {
    status = 0;
    statusLine.clear();
    responseBody.clear();
    requestHeaders.clear();
    responseHeaders.clear();
    failureCode = 0;
    failureMessage.clear();
}

bool TCHttpExchange::perform(bool isPost, const TCString& url, const TCString& contentType,
                             const std::string& body) {
    reset();
    TCString unavailable;
    const TCCurlLibrary* api = curlLibrary(unavailable);
    if (api == nullptr) {
        failureCode = kJcmpHttpFailure;
        failureMessage = "libcurl: " + unavailable;
        return false;
    }
    CurlPtr curl(api->easyInit(), api->easyCleanup);
    const TCString contentHeader = "Content-Type: " + contentType;
    // No "Expect: 100-continue" for larger bodies: the request goes out in one piece.
    CurlListPtr headers(api->slistAppend(nullptr, contentHeader.c_str()), api->slistFreeAll);
    // Appending to a list that is not empty returns the same head, so headers still owns the whole
    // list and the result is needed only for the null test.
    const bool headersMade = headers && api->slistAppend(headers.get(), "Expect:") != nullptr;
    if (!curl || !headersMade) {
        failureCode = kJcmpHttpFailure;
        failureMessage = api->easyStrerror(CURLE_OUT_OF_MEMORY);
        return false;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    api->easySetopt(handle, CURLOPT_URL, url.c_str());
    api->easySetopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    api->easySetopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its timeouts, which matters in a program with several
    // threads.
    api->easySetopt(handle, CURLOPT_NOSIGNAL, 1L);
    api->easySetopt(handle, CURLOPT_HTTPHEADER, headers.get());
    api->easySetopt(handle, CURLOPT_ERRORBUFFER, errorText);
    api->easySetopt(handle, CURLOPT_WRITEFUNCTION, onBody);
    api->easySetopt(handle, CURLOPT_WRITEDATA, this);
    api->easySetopt(handle, CURLOPT_HEADERFUNCTION, onHeader);
    api->easySetopt(handle, CURLOPT_HEADERDATA, this);
    // Verbose only so that the debug hook sees the request headers; nothing is printed.
    api->easySetopt(handle, CURLOPT_DEBUGFUNCTION, onDebug);
    api->easySetopt(handle, CURLOPT_DEBUGDATA, this);
    api->easySetopt(handle, CURLOPT_VERBOSE, 1L);
    if (isPost) {
        api->easySetopt(handle, CURLOPT_POST, 1L);
        // libcurl keeps this pointer and does not copy the data, so body must outlive easyPerform.
        // The size is set explicitly because the body may contain zero bytes.
        api->easySetopt(handle, CURLOPT_POSTFIELDS, body.data());
        api->easySetopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    } else {
        api->easySetopt(handle, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode result = api->easyPerform(handle);
    if (result != CURLE_OK) {
        long osErrno = 0;
        api->easyGetinfo(handle, CURLINFO_OS_ERRNO, &osErrno);
        const int socketError = socketErrorOf(result, osErrno);
        failureCode = socketError != 0 ? jcmpCodeOf(static_cast<std::uint32_t>(socketError))
                                       : kJcmpHttpFailure;
        // libcurl does not fill errorText for every failure; the general text of the code stands
        // in when it is empty.
        failureMessage = cleanExceptionText(*errorText ? errorText : api->easyStrerror(result));
        return false;
    }
    api->easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return true;
}
