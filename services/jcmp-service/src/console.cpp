/*
 * Translates each format into the stored language before filling it in, then prints it or returns
 * it as a string. Since the translated text is itself the printf format, a translation has to keep
 * the same conversions in a matching order.
 */
#include "console.h"

#include <baselib/messages.h>
#include <baselib/translation.h>

#include <cstdarg>
#include <cstdio>

namespace {

std::string vformat(const char* format, va_list args) {
    va_list copy;
    // The measuring call uses up its argument list, so it works on a copy and leaves the original
    // for the real formatting.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) {
        return {};
    }
    // vsnprintf needs room for a terminator: "abc" takes 4 bytes, and pop_back then cuts the
    // string to 3.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.pop_back();
    return text;
}

}  // namespace

void say(const char* russianFormat, ...) {
    va_list args;
    va_start(args, russianFormat);
    std::vprintf(vdnTranslateString(russianFormat), args);
    va_end(args);
    // Output to a pipe is buffered in blocks, so without the flush a reader could wait for the
    // line.
    std::fflush(stdout);
}

void complain(const char* russianFormat, ...) {
    va_list args;
    va_start(args, russianFormat);
    std::vfprintf(stderr, vdnTranslateString(russianFormat), args);
    va_end(args);
}

void complainCode(TResult code, const char* russianFormat, ...) {
    va_list args;
    va_start(args, russianFormat);
    std::vfprintf(stderr, vdnTranslateString(russianFormat), args);
    va_end(args);
    std::fprintf(stderr, ": %s (0x%08X)\n", BLIB_GetTextMessage(code).c_str(), code);
}

std::string formatText(const char* russianFormat, ...) {
    va_list args;
    va_start(args, russianFormat);
    std::string text = vformat(vdnTranslateString(russianFormat), args);
    va_end(args);
    return text;
}

bool reportFailure(const TJcmpOutcome& outcome) {
    // A success prints nothing, so callers can use the result directly as their failure test.
    if (!isErrorCode(outcome.code)) {
        return false;
    }
    std::fprintf(stderr, "%s (0x%08X)\n", outcome.message.c_str(), outcome.code);
    return true;
}
