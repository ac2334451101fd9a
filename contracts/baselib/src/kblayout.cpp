#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "baselib/passwords.h"
#include "baselib/translation.h"

namespace {

struct Layout {
    const char* code;         // the XKB layout
    const char* displayName;  // translated when shown
    const char* shortName;
};

constexpr Layout kLayouts[] = {
    {"us", TR_NOOP("АНГЛИЙСКАЯ"), "eng"},  {"gb", TR_NOOP("АНГЛИЙСКАЯ"), "eng"},
    {"ua", TR_NOOP("УКРАИНСКАЯ"), "ukr"},  {"ru", TR_NOOP("РУССКАЯ"), "rus"},
    {"by", TR_NOOP("БЕЛОРУССКАЯ"), "bel"}, {"pl", TR_NOOP("ПОЛЬСКАЯ"), "pol"},
    {"de", TR_NOOP("НЕМЕЦКАЯ"), "deu"},    {"fr", TR_NOOP("ФРАНЦУЗСКАЯ"), "fra"},
};
constexpr const char* kFallbackLayout = "us";

// Settings that name the layout, most specific first.
constexpr const char* kLayoutSettingFiles[] = {
    "/etc/default/keyboard",
    "/etc/X11/xorg.conf.d/00-keyboard.conf",
};

// The first layout of a list such as "ua,us" or "us(intl)"; a layout name is short and plain.
TCString firstOfList(std::string_view list) {
    constexpr std::size_t kMaxLayoutName = 16;
    TCString layout;
    for (const char c : list) {
        const auto byte = static_cast<unsigned char>(c);
        if ((std::isalnum(byte) == 0 && c != '_' && c != '-') || layout.size() == kMaxLayoutName) {
            break;
        }
        layout += static_cast<char>(std::tolower(byte));
    }
    return layout;
}

TCString readSmallFile(const char* path) {
    constexpr std::size_t kLimit = 64 * 1024;
    std::ifstream in(path, std::ios::binary);
    TCString text;
    std::istreambuf_iterator<char> it(in);
    for (const std::istreambuf_iterator<char> end; it != end && text.size() < kLimit; ++it) {
        text += *it;
    }
    return text;
}

TCString currentLayoutCode() {
    const char* fromEnvironment = std::getenv("XKB_DEFAULT_LAYOUT");
    if (fromEnvironment != nullptr) {
        TCString layout = firstOfList(fromEnvironment);
        if (!layout.empty()) {
            return layout;
        }
    }
    for (const char* file : kLayoutSettingFiles) {
        TCString layout = kbLayoutFromSettingText(readSmallFile(file));
        if (!layout.empty()) {
            return layout;
        }
    }
    return kFallbackLayout;
}

const Layout* findLayout(std::string_view code) {
    for (const auto& layout : kLayouts) {
        if (code == layout.code) {
            return &layout;
        }
    }
    return nullptr;
}

}  // namespace

TCString kbLayoutFromSettingText(std::string_view text) {
    constexpr std::string_view kShellKey = "XKBLAYOUT=";
    constexpr std::string_view kXorgOption = "\"XkbLayout\"";
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) {
            lineEnd = text.size();
        }
        const TCString line = tcs::trim(text.substr(lineStart, lineEnd - lineStart));
        lineStart = lineEnd + 1;
        std::string_view value;
        if (line.rfind(kShellKey, 0) == 0) {
            value = std::string_view(line).substr(kShellKey.size());
        } else if (const std::size_t option = line.find(kXorgOption);
                   option != TCString::npos && line.rfind("Option", 0) == 0) {
            value = std::string_view(line).substr(option + kXorgOption.size());
        } else {
            continue;
        }
        while (!value.empty() && (value.front() == '"' || value.front() == '\'' ||
                                  std::isspace(static_cast<unsigned char>(value.front())) != 0)) {
            value.remove_prefix(1);
        }
        TCString layout = firstOfList(value);
        if (!layout.empty()) {
            return layout;
        }
    }
    return {};
}

TCString getKBLayoutName() {
    const TCString code = currentLayoutCode();
    if (const Layout* layout = findLayout(code)) {
        return vdnTranslateString(layout->displayName);
    }
    TCString upper = code;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

TCString getKBLayoutNameSN3() {
    const TCString code = currentLayoutCode();
    if (const Layout* layout = findLayout(code)) {
        return layout->shortName;
    }
    return code.substr(0, 3);
}
