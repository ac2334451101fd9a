#include "httpexchange.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "baselib/deleter.h"
#include "baselib/sockerr.h"
#include "jcmpcodes.h"

namespace {

using CurlPtr = std::unique_ptr<CURL, TCFreeDeleter<curl_easy_cleanup>>;
using CurlListPtr = std::unique_ptr<curl_slist, TCFreeDeleter<curl_slist_free_all>>;

// curl_global_init is not safe to race with itself.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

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
    static_cast<TCHttpExchange*>(context)->responseBody.append(data, size * count);
    return size * count;
} catch (...) {
    return 0;
}

// Only the headers of the last answer are kept (an interim "100 Continue" is replaced).
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* context) try {
    auto* exchange = static_cast<TCHttpExchange*>(context);
    TCString line = withoutLineEnd(data, size * count);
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
    exchange->requestHeaders.clear();
    std::string_view block(data, size);
    while (!block.empty()) {
        const std::size_t end = block.find('\n');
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
            return osErrno != 0 ? wsaErrorFromErrno(static_cast<int>(osErrno)) : 0;
        default:
            return 0;
    }
}

}  // namespace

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
    initCurlOnce();
    CurlPtr curl(curl_easy_init());
    const TCString contentHeader = "Content-Type: " + contentType;
    // No "Expect: 100-continue" for larger bodies: the request goes out in one piece.
    CurlListPtr headers(curl_slist_append(nullptr, contentHeader.c_str()));
    const bool headersMade = headers && curl_slist_append(headers.get(), "Expect:") != nullptr;
    if (!curl || !headersMade) {
        failureCode = kJcmpHttpFailure;
        failureMessage = curl_easy_strerror(CURLE_OUT_OF_MEMORY);
        return false;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
    // Verbose only so that the debug hook sees the request headers; nothing is printed.
    curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(handle, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
    if (isPost) {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    } else {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK) {
        long osErrno = 0;
        curl_easy_getinfo(handle, CURLINFO_OS_ERRNO, &osErrno);
        const int socketError = socketErrorOf(result, osErrno);
        failureCode = socketError != 0 ? jcmpCodeOf(static_cast<std::uint32_t>(socketError))
                                       : kJcmpHttpFailure;
        failureMessage = cleanExceptionText(*errorText ? errorText : curl_easy_strerror(result));
        return false;
    }
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return true;
}
