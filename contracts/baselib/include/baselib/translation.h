// Run-time translation of the interface texts.
//
// Texts are written in Russian in the code; the compiled gettext catalogs of the current language
// give their translations. Catalogs: <shared data folder>/locale/<uk|en>/LC_MESSAGES/*.mo (every
// domain, merged; on the same text in two domains the domain first in name order wins).
//
// Languages: 1 Russian (the source texts, no catalog), 2 Ukrainian (the default), 3 English.
// The stored language is kept per user in $XDG_CONFIG_HOME/verdan/language (else
// ~/.config/verdan/language) as a decimal number.
//
// File-name suffix convention (trAddFNLangSuffix): "_" and the language's two-letter code go
// before the extension of the file's name: "chk_step0.html" -> "chk_step0_uk.html" (Ukrainian),
// "chk_step0_en.html" (English); Russian, the source language, takes no suffix.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "baselib/result.h"
#include "baselib/types.h"

// Marks a text in a table as one to translate later (with vdnTranslateString); the catalog check
// finds it.
#define TR_NOOP(text) text

constexpr int kLangRussian = 1;
constexpr int kLangUkrainian = 2;
constexpr int kLangEnglish = 3;
constexpr int kDefaultLanguageID = kLangUkrainian;

struct TCLanguageInfo {
    int id;
    const char* code;  // "ru", "uk", "en"
    const char* name;  // the language's own name, shown as it stands
};

// The languages this library knows, in number order.
const std::vector<TCLanguageInfo>& getSupportedLanguages();
bool isSupportedLanguageID(int id);

// The language texts are translated into: the one set with setCurrentLanguageID, else the
// stored one, else the default (2).
int getCurrentLanguageID();
// kErrUnknownLanguage for a number that is not a supported language.
TResult setCurrentLanguageID(int id);
// Forgets a language set with setCurrentLanguageID: the stored one applies again.
void resetCurrentLanguageID();

// The stored language of the user, negative when none is stored (or the stored value is bad).
int getStoredLanguageID();
// kErrUnknownLanguage for an unsupported number, kErrFileWrite when it cannot be saved.
TResult storeLanguageID(int id);

// A translation found in a catalog. Entries live as long as the process.
class TCTranslationEntry {
  public:
    explicit TCTranslationEntry(TCString text) : text_(std::move(text)) {}
    TCTranslationEntry(const TCTranslationEntry&) = delete;
    TCTranslationEntry& operator=(const TCTranslationEntry&) = delete;

    const TCString& text() const { return text_; }
    // The translation as wide text, converted on the first call and kept in the entry.
    const std::wstring& assignWideText() const;

  private:
    TCString text_;
    mutable std::wstring wide_;
    mutable std::once_flag wideOnce_;
};

// The entry for text in the current language, or null (Russian, no catalog, no such text).
const TCTranslationEntry* vdnFindTranslation(const char* text);

// The text in the current language, else the input itself (the same pointer). The result stays
// valid for the life of the process (or of the input, when it is returned).
const char* vdnTranslateString(const char* text);
TCString vdnTranslateString(const TCString& text);

// A file name given the current (or the given) language's suffix; see the convention above.
TCString trAddFNLangSuffix(const TCString& path);
TCString trAddFNLangSuffix(const TCString& path, int languageID);

// Drops the loaded catalogs so that the next lookup reads them again (after the shared data
// folder changed). Entries handed out before stay valid.
void trReloadCatalogs();
