// Ini files read by the rules of the Windows private-profile reader:
// - "[name]" opens a section; "[]" is the section with the empty name; text after ']' is ignored;
// - "key=value" lines; key and value are trimmed; a value wrapped in one pair of matching quotes
//   (" or ') loses them;
// - section and key names compare without regard to case; the first section of a name and the
//   first key of a name in it win;
// - lines starting with ';' are comments; lines before the first section, lines without '=' and
//   section lines without ']' are ignored;
// - a missing or unreadable file reads as an empty one.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "baselib/types.h"

class TCSIniFile {
  public:
    TCSIniFile() = default;
    // Reads the file at once; see isLoaded.
    explicit TCSIniFile(const TCString& path);
    // Parses text held in memory.
    static TCSIniFile fromText(std::string_view text);

    // False when the file could not be read.
    bool isLoaded() const { return loaded_; }
    const TCString& path() const { return path_; }

    bool hasSection(std::string_view section) const;
    // Section names in file order (first spelling of each).
    TCStringList sectionNames() const;
    // The keys and values of a section; false (list emptied) when the section is missing.
    bool loadSection(std::string_view section, TCRefStringList& values) const;

    // The value (or the default) copied into buffer as the private-profile reader does: cut to
    // size - 1 bytes at a character boundary and terminated. Returns the bytes copied (without the
    // terminator); 0 and nothing written when size is 0.
    std::size_t readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue, char* buffer, std::size_t size) const;
    // The whole value, or the default.
    TCString getString(std::string_view section, std::string_view key,
                       std::string_view defaultValue = {}) const;
    int getInt(std::string_view section, std::string_view key, int defaultValue) const;

  private:
    struct Section {
        TCString name;
        TCRefStringList values;
    };
    const Section* findSection(std::string_view section) const;
    void parse(std::string_view text);

    TCString path_;
    bool loaded_ = false;
    std::vector<Section> sections_;
};
