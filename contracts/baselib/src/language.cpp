// Language numbers: the supported set, the current language and the one stored for the user.
#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

#include "baselib/files.h"
#include "baselib/translation.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNoLanguage = -1;

// Set by setCurrentLanguageID; kNoLanguage lets the stored language apply.
std::atomic<int> g_currentOverride{kNoLanguage};

// The stored language as last read or written, so that a lookup does not read the file each time;
// keyed by the file's path, which follows the environment.
struct StoredCache {
    std::mutex lock;
    fs::path path;
    int id = kNoLanguage;
    bool valid = false;
};
StoredCache& storedCache() {
    static StoredCache cache;  // made on first use, thread-safe
    return cache;
}

void rememberStored(const fs::path& path, int id) {
    StoredCache& cache = storedCache();
    std::lock_guard guard(cache.lock);
    cache.path = path;
    cache.id = id;
    cache.valid = true;
}

fs::path languageFilePath() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config) {
        return fs::path(config) / "verdan" / "language";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home) {
        return fs::path(home) / ".config" / "verdan" / "language";
    }
    return {};
}

}  // namespace

const std::vector<TCLanguageInfo>& getSupportedLanguages() {
    static const std::vector<TCLanguageInfo> languages = {
        {kLangRussian, "ru", "Русский"},
        {kLangUkrainian, "uk", "Українська"},
        {kLangEnglish, "en", "English"},
    };
    return languages;
}

bool isSupportedLanguageID(int id) {
    for (const auto& language : getSupportedLanguages()) {
        if (language.id == id) {
            return true;
        }
    }
    return false;
}

namespace {

int readStoredLanguageID(const fs::path& path) {
    if (path.empty()) {
        return kNoLanguage;
    }
    // The file holds one short number; anything larger is not ours.
    constexpr std::size_t kMaxLanguageFileSize = 64;
    long long id = 0;
    std::string text;
    if (isErrorCode(readRegularFile(path.string(), text, kMaxLanguageFileSize)) ||
        !tcs::toInt(text.substr(0, text.find_first_of("\r\n")), id) || id > INT_MAX ||
        !isSupportedLanguageID(static_cast<int>(id))) {
        return kNoLanguage;
    }
    return static_cast<int>(id);
}

}  // namespace

int getStoredLanguageID() {
    const fs::path path = languageFilePath();
    const int id = readStoredLanguageID(path);
    rememberStored(path, id);
    return id;
}

TResult storeLanguageID(int id) {
    if (!isSupportedLanguageID(id)) {
        return kErrUnknownLanguage;
    }
    const fs::path path = languageFilePath();
    if (path.empty()) {
        return kErrFileWrite;
    }
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    // Written beside and renamed over, so that a reader never sees half a number.
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << id << '\n';
        if (!out.flush()) {
            fs::remove(temporary, error);
            return kErrFileWrite;
        }
    }
    fs::rename(temporary, path, error);
    if (error) {
        fs::remove(temporary, error);
        return kErrFileWrite;
    }
    rememberStored(path, id);
    return kResultOk;
}

int getCurrentLanguageID() {
    const int current = g_currentOverride.load();
    if (current != kNoLanguage) {
        return current;
    }
    const fs::path path = languageFilePath();
    int stored = kNoLanguage;
    {
        StoredCache& cache = storedCache();
        std::lock_guard guard(cache.lock);
        if (!cache.valid || cache.path != path) {
            cache.path = path;
            cache.id = readStoredLanguageID(path);
            cache.valid = true;
        }
        stored = cache.id;
    }
    return stored >= 0 ? stored : kDefaultLanguageID;
}

TResult setCurrentLanguageID(int id) {
    if (!isSupportedLanguageID(id)) {
        return kErrUnknownLanguage;
    }
    g_currentOverride.store(id);
    return kResultOk;
}

void resetCurrentLanguageID() {
    g_currentOverride.store(kNoLanguage);
}
