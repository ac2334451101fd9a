// Text helpers of TCString.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "baselib/types.h"
#include "utf8.h"

namespace tcs {

namespace {

constexpr std::string_view kBlanks = " \t\r\n\v\f";

// Lower-cases ASCII, the Cyrillic ranges below and one extra letter; other characters come back
// unchanged. The offsets follow Unicode: U+0410 becomes U+0430, and U+0401 becomes U+0451.
char32_t foldChar(char32_t ch) {
    if (ch >= U'A' && ch <= U'Z') {
        return ch + 0x20;
    }
    if (ch >= 0x0410 && ch <= 0x042F) {  // А..Я
        return ch + 0x20;
    }
    if (ch >= 0x0400 && ch <= 0x040F) {  // Ѐ..Џ, Ё Є І Ї among them
        return ch + 0x50;
    }
    if (ch == 0x0490) {  // Ґ
        return 0x0491;
    }
    return ch;
}

}  // namespace

// Without the separator the whole text is returned, while afterLast() returns an empty one.
// "a.b.c" splits at the last dot into "a.b" and "c".
TCString beforeLast(std::string_view text, char ch) {
    const auto pos = text.rfind(ch);
    return TCString(pos == std::string_view::npos ? text : text.substr(0, pos));
}

TCString afterLast(std::string_view text, char ch) {
    const auto pos = text.rfind(ch);
    return pos == std::string_view::npos ? TCString() : TCString(text.substr(pos + 1));
}

// Same rule as beforeLast(), but at the first separator: "k=v=w" gives "k" here and "v=w" from
// afterFirst().
TCString beforeFirst(std::string_view text, char ch) {
    const auto pos = text.find(ch);
    return TCString(pos == std::string_view::npos ? text : text.substr(0, pos));
}

TCString afterFirst(std::string_view text, char ch) {
    const auto pos = text.find(ch);
    return pos == std::string_view::npos ? TCString() : TCString(text.substr(pos + 1));
}

TCString trim(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // Cannot fail here, because a non-blank character was found above.
    const auto last = text.find_last_not_of(kBlanks);
    return TCString(text.substr(first, last - first + 1));
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.starts_with(prefix);
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.ends_with(suffix);
}

TCString foldCase(std::string_view text) {
    TCString out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        if (lead < 0x80) {
            out += static_cast<char>(foldChar(lead));
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        const char32_t ch = decodeUtf8(text, pos);
        // The raw bytes are copied instead of the replacement character, so different malformed
        // inputs stay different when compared.
        if (ch == U'\uFFFD') {
            out.append(text.substr(start, pos - start));  // keep bytes we do not understand
        } else {
            appendUtf8(out, foldChar(ch));
        }
    }
    return out;
}

int icompare(std::string_view a, std::string_view b) {
    // Compares folded bytes, not dictionary order: "ё" (U+0451) sorts after "я" (U+044F).
    return foldCase(a).compare(foldCase(b));
}

bool iequals(std::string_view a, std::string_view b) {
    return icompare(a, b) == 0;
}

TCString vformat(const char* fmt, std::va_list args) {
    if (fmt == nullptr) {
        return {};
    }
    std::va_list copy;
    // Measuring consumes the argument list, so it runs on a copy and leaves args for the real
    // formatting pass.
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (needed <= 0) {
        return {};
    }
    TCString out(static_cast<std::size_t>(needed), '\0');
    // The size includes the terminating null; without the extra one the last character would be
    // cut off.
    std::vsnprintf(out.data(), out.size() + 1, fmt, args);
    return out;
}

TCString format(const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    TCString out = vformat(fmt, args);
    va_end(args);
    return out;
}

std::wstring toWide(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        // Each decoded code point becomes a single wchar_t, so characters above U+FFFF need a
        // 32-bit wchar_t.
        out += static_cast<wchar_t>(decodeUtf8(utf8, pos));
    }
    return out;
}

TCString fromWide(std::wstring_view wide) {
    TCString out;
    out.reserve(wide.size());
    for (wchar_t ch : wide) {
        appendUtf8(out, static_cast<char32_t>(ch));
    }
    return out;
}

// Accepts a decimal or 0x number with an optional sign and surrounding blanks. On failure value is
// left untouched.
bool toInt(std::string_view text, long long& value) {
    const TCString trimmed = trim(text);
    if (trimmed.empty()) {
        return false;
    }
    const bool negative = trimmed[0] == '-';
    const std::size_t digits = (negative || trimmed[0] == '+') ? 1 : 0;
    // At least one character must follow the 0x prefix. "-0x1F" gives -31, while "0x" is parsed as
    // decimal, stops at the x and is rejected. A leading zero does not mean octal: "010" is 10.
    const bool hex = trimmed.size() > digits + 2 && trimmed[digits] == '0' &&
                     (trimmed[digits + 1] == 'x' || trimmed[digits + 1] == 'X');
    // strtoll sets errno on overflow but does not clear it, so an old ERANGE would look like a new
    // one.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(trimmed.c_str(), &end, hex ? 16 : 10);
    if (errno == ERANGE || end != trimmed.c_str() + trimmed.size()) {
        return false;
    }
    value = parsed;
    return true;
}

// Longest length within maxBytes that does not split a UTF-8 character. For "aяb" (4 bytes) and a
// limit of 2, text[2] is the second byte of "я", so the result is 1.
std::size_t utf8PrefixLength(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text.size();
    }
    std::size_t cut = maxBytes;
    // Step back over continuation bytes to the start of the character that would be split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return cut;
}

}  // namespace tcs
