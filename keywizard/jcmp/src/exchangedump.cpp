/*
 * Appends one HTTP exchange as readable text to a dated dump file: a banner with the time, the
 * request, the answer and a closing banner. The file is opened for appending and closed again by
 * FilePtr in each call, so no state is kept between exchanges.
 */
#include "exchangedump.h"

#include <cstdio>
#include <memory>

#include "baselib/deleter.h"
#include "baselib/timeutil.h"
#include "httpexchange.h"

namespace {

using FilePtr = std::unique_ptr<std::FILE, TCFreeDeleter<std::fclose>>;

// Writes by size, not as a format, so percent signs and zero bytes in a body go out unchanged.
void writeText(std::FILE* file, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), file);
}

void writeLines(std::FILE* file, const std::vector<TCString>& lines) {
    for (const TCString& line : lines) {
        writeText(file, line + "\n");
    }
}

}  // namespace

void appendExchangeDump(const TCString& url, const TCString& request,
                        const std::string& requestBody, const TCHttpExchange& exchange) {
    const TCString path = fileNameFromDate("txt", "", "cwsDump");
    FilePtr file(std::fopen(path.c_str(), "a"));
    if (!file) {
        return;
    }
    std::FILE* out = file.get();
    writeText(out, tcs::format("===================================%s"
                               "===================================\n",
                               currentTime().c_str()));
    writeText(out, tcs::format("** URL:%s\n", url.c_str()));
    writeText(out, tcs::format("** Request:\n%s\n", request.c_str()));
    writeLines(out, exchange.requestHeaders);
    if (!requestBody.empty()) {
        // Bodies are converted from UTF-8 to the program's own text form, while the header lines
        // are written as they were stored.
        writeText(out, tcs::fromUtf8(requestBody) + "\n");
    }
    writeText(out, "\n** Response:\n");
    writeLines(out, exchange.responseHeaders);
    if (!exchange.responseBody.empty()) {
        writeText(out, tcs::fromUtf8(exchange.responseBody) + "\n");
    }
    writeText(out, exchange.statusLine +
                       "\n=================================End"
                       "=================================\n \n");
}
