// TCSIniFile: the private-profile rules over a file read once.
#include <cstring>

#include "baselib/files.h"
#include "baselib/inifile.h"

namespace {

// One pair of matching quotes around a value is dropped, as the private-profile reader does.
TCString unquote(TCString value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

}  // namespace

TCSIniFile::TCSIniFile(const TCString& path) : path_(path) {
    std::string text;
    if (!readWholeFile(path, text)) {
        return;
    }
    loaded_ = true;
    parse(text);
}

TCSIniFile TCSIniFile::fromText(std::string_view text) {
    TCSIniFile file;
    file.loaded_ = true;
    file.parse(text);
    return file;
}

void TCSIniFile::parse(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) {  // a UTF-8 byte-order mark
        text.remove_prefix(3);
    }
    Section* current = nullptr;
    bool currentIsDuplicate = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const TCString line = tcs::trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            const auto close = line.find(']');
            if (close == TCString::npos) {
                continue;  // malformed section line: ignored, the section before goes on
            }
            const TCString name = tcs::trim(std::string_view(line).substr(1, close - 1));
            // A repeated section is skipped: the first one of a name wins.
            currentIsDuplicate = findSection(name) != nullptr;
            if (!currentIsDuplicate) {
                sections_.push_back({name, {}});
                current = &sections_.back();
            }
            continue;
        }
        const auto eq = line.find('=');
        if (current == nullptr || currentIsDuplicate || eq == TCString::npos) {
            continue;
        }
        const TCString key = tcs::trim(std::string_view(line).substr(0, eq));
        if (key.empty() || current->values.contains(key)) {
            continue;
        }
        current->values.set(key, unquote(tcs::trim(std::string_view(line).substr(eq + 1))));
    }
}

const TCSIniFile::Section* TCSIniFile::findSection(std::string_view section) const {
    const TCString name = tcs::trim(section);
    for (const auto& entry : sections_) {
        if (tcs::iequals(entry.name, name)) {
            return &entry;
        }
    }
    return nullptr;
}

bool TCSIniFile::hasSection(std::string_view section) const {
    return findSection(section) != nullptr;
}

TCStringList TCSIniFile::sectionNames() const {
    TCStringList names;
    for (const auto& entry : sections_) {
        names.add(entry.name);
    }
    return names;
}

bool TCSIniFile::loadSection(std::string_view section, TCRefStringList& values) const {
    values.clear();
    const Section* found = findSection(section);
    if (found == nullptr) {
        return false;
    }
    values = found->values;
    return true;
}

TCString TCSIniFile::getString(std::string_view section, std::string_view key,
                               std::string_view defaultValue) const {
    const Section* found = findSection(section);
    if (found == nullptr || !found->values.contains(tcs::trim(key))) {
        return TCString(defaultValue);
    }
    return found->values.getString(tcs::trim(key));
}

std::size_t TCSIniFile::readString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue, char* buffer,
                                   std::size_t size) const {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    const TCString value = getString(section, key, defaultValue);
    const std::size_t length = tcs::utf8PrefixLength(value, size - 1);
    std::memcpy(buffer, value.data(), length);
    buffer[length] = '\0';
    return length;
}

int TCSIniFile::getInt(std::string_view section, std::string_view key, int defaultValue) const {
    const Section* found = findSection(section);
    return found == nullptr ? defaultValue : found->values.getInt(tcs::trim(key), defaultValue);
}
