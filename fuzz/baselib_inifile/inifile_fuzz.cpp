// Parses the input as an ini text, both from memory and from a file, and checks that every
// section and key the reader lists can be looked up again and that both readings agree.
#include "fuzzcheck.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "baselib/inifile.h"

using pkifuzz::require;

namespace {

// Set once at start-up, then shared by every input and by the exit handler.
std::string g_folder;
std::string g_path;

// The file goes first because rmdir removes only an empty folder. Exit handlers do not run after
// abort, so a finding leaves the folder behind.
void removeScratch() {
    std::remove(g_path.c_str());
    rmdir(g_folder.c_str());
}

// The counts are compared first: std::equal is given no end for the second list and would read
// past it if that one were shorter.
bool sameValues(const TCRefStringList& a, const TCRefStringList& b) {
    return a.count() == b.count() && std::equal(a.begin(), a.end(), b.begin());
}

void checkLookups(const TCSIniFile& ini) {
    for (const TCStringEntry& section : ini.sectionNames()) {
        const TCString& name = section.text;
        TCRefStringList values;
        require(ini.loadSection(name, values));
        for (const auto& [key, value] : values) {
            // The default is a text unlikely to be a real value, so a failed lookup shows up as a
            // mismatch.
            require(ini.getString(name, key, "\x01") == value);
            char buffer[8];
            // The small buffer forces long values to be cut: at most 7 characters and the
            // terminator fit. What was copied must be a prefix of the full value.
            const std::size_t copied = ini.readString(name, key, {}, buffer, sizeof buffer);
            require(copied < sizeof buffer && buffer[copied] == '\0' &&
                    value.compare(0, copied, buffer, copied) == 0);
            // The number itself is not checked, since a value may be any text. The call only has
            // to survive it.
            ini.getInt(name, key, 0);
        }
    }
}

void checkSameAs(const TCSIniFile& ini, const TCSIniFile& other) {
    const TCStringList names = ini.sectionNames();
    const TCStringList otherNames = other.sectionNames();
    // Joined text alone could hide a difference, as a name containing the separator looks like two
    // names, so the counts must match too.
    require(names.join() == otherNames.join() && names.count() == otherNames.count());
    for (const TCStringEntry& section : names) {
        const TCString& name = section.text;
        TCRefStringList values;
        TCRefStringList otherValues;
        ini.loadSection(name, values);
        other.loadSection(name, otherValues);
        require(sameValues(values, otherValues));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/baselib_inifile_fuzz.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    g_folder = pattern;
    g_path = g_folder + "/input.ini";
    // Registered once both paths are set, as the handler uses them.
    std::atexit(removeScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TCSIniFile fromMemory = TCSIniFile::fromText(text);
    checkLookups(fromMemory);

    // Opening for writing empties the file, so a shorter input keeps no tail of the previous one.
    // Binary mode stores the bytes unchanged.
    std::FILE* file = std::fopen(g_path.c_str(), "wb");
    require(file != nullptr);
    require(std::fwrite(data, 1, size, file) == size);
    // Closing flushes the buffered bytes, so it must come before the reader opens the file.
    require(std::fclose(file) == 0);
    const TCSIniFile fromFile(g_path);
    require(fromFile.isLoaded());
    checkSameAs(fromMemory, fromFile);
    return 0;
}
