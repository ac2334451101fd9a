// Lookup of translations in the catalogs of the current language, loaded on first use.
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include "baselib/datadir.h"
#include "baselib/translation.h"
#include "mo_catalog.h"

namespace fs = std::filesystem;

namespace {

// The result points into the list that getSupportedLanguages() returns, so it can be used only as
// long as that list lives. Null means the id is not in the list.
const TCLanguageInfo* languageInfo(int id) {
    for (const auto& language : getSupportedLanguages()) {
        if (language.id == id) {
            return &language;
        }
    }
    return nullptr;
}

// Every .mo file of the language's folder, in name order, merged into one catalog.
std::unique_ptr<TCMoCatalog> loadCatalog(const char* languageCode) {
    auto catalog = std::make_unique<TCMoCatalog>();
    std::error_code error;
    std::vector<fs::path> files;
    // The error_code overloads keep a missing or unreadable folder from throwing: the loop ends
    // and the files found so far, perhaps none, make up the catalog.
    for (fs::directory_iterator it(getCatalogDir(languageCode), error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().extension() == ".mo") {
            files.push_back(it->path());
        }
    }
    // Directory iteration has no defined order; sorting makes the merge order the same on each
    // machine.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        catalog->addFile(file.string());
    }
    return catalog;
}

// Keeps one catalog per language id, with both containers guarded by lock_. Callers use the
// returned entries after the lock is released, so a catalog must not be destroyed once it has been
// searched.
class CatalogStore {
  public:
    const TCTranslationEntry* find(int languageID, std::string_view text) {
        const TCLanguageInfo* language = languageInfo(languageID);
        if (language == nullptr || languageID == kLangRussian) {
            return nullptr;  // Russian texts are the source texts
        }
        // The lock is held while files are loaded, so threads asking for the same language at once
        // load it a single time and the others wait.
        std::lock_guard guard(lock_);
        auto it = loaded_.find(languageID);
        if (it == loaded_.end()) {
            // An empty catalog is stored as well, so a language without files is not searched on
            // disk again until reload().
            it = loaded_.emplace(languageID, loadCatalog(language->code)).first;
        }
        return it->second->find(text);
    }

    // Nothing is read here; the next find() loads the files anew. Memory grows with each reload,
    // because retired catalogs are kept.
    void reload() {
        std::lock_guard guard(lock_);
        for (auto& [id, catalog] : loaded_) {
            retired_.push_back(std::move(catalog));  // entries handed out must stay valid
        }
        loaded_.clear();
    }

  private:
    std::mutex lock_;
    std::map<int, std::unique_ptr<TCMoCatalog>> loaded_;
    std::vector<std::unique_ptr<TCMoCatalog>> retired_;
};

CatalogStore& catalogs() {
    static CatalogStore store;  // made on first use, thread-safe
    return store;
}

}  // namespace

// The conversion runs on the first call, and call_once lets several threads ask for the same
// entry. If toWide throws, the next call tries again.
const std::wstring& TCTranslationEntry::assignWideText() const {
    std::call_once(wideOnce_, [this] { wide_ = tcs::toWide(text_); });
    return wide_;
}

const TCTranslationEntry* vdnFindTranslation(const char* text) {
    if (text == nullptr || *text == '\0') {
        return nullptr;
    }
    return catalogs().find(getCurrentLanguageID(), text);
}

// Without a translation the argument itself comes back, so the result may live no longer than the
// caller's text.
const char* vdnTranslateString(const char* text) {
    const TCTranslationEntry* entry = vdnFindTranslation(text);
    return entry != nullptr ? entry->text().c_str() : text;
}

TCString vdnTranslateString(const TCString& text) {
    return vdnTranslateString(text.c_str());
}

// With the code "en", "docs/form.txt" becomes "docs/form_en.txt". In "a.b/readme" the name starts
// at 4 and the dot is at 1, so the suffix goes to the end: "a.b/readme_en".
TCString trAddFNLangSuffix(const TCString& path, int languageID) {
    const TCLanguageInfo* language = languageInfo(languageID);
    if (language == nullptr || languageID == kLangRussian) {
        return path;
    }
    const std::size_t separator = path.find_last_of("/\\");
    const std::size_t nameStart = separator == TCString::npos ? 0 : separator + 1;
    std::size_t dot = path.rfind('.');
    // A dot that starts the name (".profile") or lies in a folder name is no extension.
    if (dot == TCString::npos || dot <= nameStart) {
        dot = path.size();
    }
    return path.substr(0, dot) + "_" + language->code + path.substr(dot);
}

TCString trAddFNLangSuffix(const TCString& path) {
    return trAddFNLangSuffix(path, getCurrentLanguageID());
}

void trReloadCatalogs() {
    catalogs().reload();
}
