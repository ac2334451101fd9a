/*
 * Runs the translation functions against catalogs made on the spot. The fixture points two
 * environment variables at a fresh folder, one for the shared catalogs and one for the user's
 * stored language, and then drops the language and catalogs already loaded. A test writes its .mo
 * files, through msgfmt or byte by byte, before the first lookup that needs them. Further tests
 * cover the language suffix of file names and the catalogs made by the build.
 */
#include "baselib/translation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "baselib/datadir.h"
#include "pki_version.h"
#include "scoped_temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own data folder (catalogs) and its own user configuration folder.
class TranslationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        setenv("VERDAN_ALLUSERS", (dir_.path() / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir_.path() / "config").c_str(), 1);
        // Both calls come after the variables are set, so that nothing remembered from an earlier
        // test's folders is used.
        resetCurrentLanguageID();
        trReloadCatalogs();
    }
    void TearDown() override {
        unsetenv("VERDAN_ALLUSERS");
        resetCurrentLanguageID();
        trReloadCatalogs();
    }

    // Compiles a catalog with msgfmt, the tool the build uses.
    void writeCatalog(const std::string& lang, const std::string& domain, const std::string& po) {
        const fs::path folder = dir_.path() / "data" / "locale" / lang / "LC_MESSAGES";
        fs::create_directories(folder);
        const fs::path source = dir_.path() / (domain + "." + lang + ".po");
        // The temporary stream is closed at the end of this statement, so msgfmt finds the whole
        // file. The entry with the empty msgid is the catalog header, which tells msgfmt that the
        // texts are UTF-8.
        std::ofstream(source)
            << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
            << po;
        const char* msgfmt = std::getenv("MSGFMT");
        const std::string command = std::string(msgfmt != nullptr ? msgfmt : "msgfmt") + " -o " +
                                    (folder / (domain + ".mo")).string() + " " + source.string();
        // A failed ASSERT returns from this helper only, so the calling test runs on, already
        // marked as failed.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    // Takes the full file name with its extension and writes the bytes unchanged, for catalogs
    // that msgfmt would not produce.
    void writeRawCatalog(const std::string& lang, const std::string& name,
                         const std::string& bytes) {
        const fs::path folder = dir_.path() / "data" / "locale" / lang / "LC_MESSAGES";
        fs::create_directories(folder);
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }

    ScopedTempDir dir_;
};

TEST_F(TranslationTest, TranslatesIntoTheCurrentLanguageAndFallsBackToTheInput) {
    // Of these entries only the first can be found by its plain text. The second has an empty
    // translation, the third is stored under its context as well, and msgfmt leaves out fuzzy
    // entries unless told otherwise.
    writeCatalog("uk", "a",
                 "msgid \"Ошибка\"\nmsgstr \"Помилка\"\n\n"
                 "msgid \"Пустой\"\nmsgstr \"\"\n\n"
                 "msgctxt \"menu\"\nmsgid \"Файл\"\nmsgstr \"Файл-меню\"\n\n"
                 "#, fuzzy\nmsgid \"Сомнительно\"\nmsgstr \"Сумнівно\"\n");
    writeCatalog("en", "a", "msgid \"Ошибка\"\nmsgstr \"Error\"\n");

    ASSERT_EQ(getCurrentLanguageID(), kLangUkrainian);  // nothing stored: the default
    EXPECT_STREQ(vdnTranslateString("Ошибка"), "Помилка");
    EXPECT_EQ(vdnTranslateString(TCString("Ошибка")), "Помилка");

    // The empty text needs its own case: in a catalog it is the key of the header, which must not
    // come out as a translation.
    for (const char* untranslated : {"Нет такого текста", "Пустой", "Файл", "Сомнительно", ""}) {
        SCOPED_TRACE(untranslated);
        EXPECT_EQ(vdnTranslateString(untranslated), untranslated);  // the same pointer
        EXPECT_EQ(vdnFindTranslation(untranslated), nullptr);
    }
    EXPECT_EQ(vdnTranslateString(static_cast<const char*>(nullptr)), nullptr);

    ASSERT_EQ(setCurrentLanguageID(kLangEnglish), kResultOk);
    EXPECT_STREQ(vdnTranslateString("Ошибка"), "Error");
    ASSERT_EQ(setCurrentLanguageID(kLangRussian), kResultOk);
    const char* source = "Ошибка";
    EXPECT_EQ(vdnTranslateString(source), source);
}

TEST_F(TranslationTest, MissingOrDamagedCatalogGivesTheInput) {
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    // The 10 bytes hold the magic number, the revision and half of the entry count.
    writeRawCatalog("uk", "damaged.mo", std::string("\xDE\x12\x04\x95\0\0\0\0\xFF\xFF", 10));
    writeRawCatalog("uk", "empty.mo", "");
    EXPECT_STREQ(vdnTranslateString("Ошибка"), "Ошибка");
    ASSERT_EQ(setCurrentLanguageID(kLangEnglish), kResultOk);  // no en folder at all
    EXPECT_STREQ(vdnTranslateString("Ошибка"), "Ошибка");
}

TEST_F(TranslationTest, CatalogCountingMoreEntriesThanItHoldsIsSkipped) {
    // With 8 bytes per table entry the claimed count needs almost 32 GiB per table, while b.mo
    // ends at byte 28, where its tables would begin. The damaged file must be passed over without
    // losing the good one beside it.
    writeCatalog("uk", "a", "msgid \"Ошибка\"\nmsgstr \"Помилка\"\n");
    // A header claiming 2^32 - 1 entries whose tables start right after it.
    writeRawCatalog("uk", "b.mo",
                    std::string("\xDE\x12\x04\x95\0\0\0\0\xFF\xFF\xFF\xFF\x1C\0\0\0\x1C\0\0\0"
                                "\0\0\0\0\0\0\0\0",
                                28));
    EXPECT_STREQ(vdnTranslateString("Ошибка"), "Помилка");
}

TEST_F(TranslationTest, AllDomainsAreMergedFirstDomainWins) {
    writeCatalog("uk", "alpha", "msgid \"Ключ\"\nmsgstr \"Ключ-альфа\"\n");
    writeCatalog("uk", "beta",
                 "msgid \"Ключ\"\nmsgstr \"Ключ-бета\"\n\n"
                 "msgid \"Сертификат\"\nmsgstr \"Сертифікат\"\n");
    EXPECT_STREQ(vdnTranslateString("Ключ"), "Ключ-альфа");
    EXPECT_STREQ(vdnTranslateString("Сертификат"), "Сертифікат");
}

TEST_F(TranslationTest, EntryGivesWideTextAndOutlivesReload) {
    writeCatalog("uk", "a", "msgid \"Сертификат\"\nmsgstr \"Сертифікат\"\n");
    const TCTranslationEntry* entry = vdnFindTranslation("Сертификат");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->assignWideText(), L"Сертифікат");
    EXPECT_EQ(&entry->assignWideText(), &entry->assignWideText());  // converted once, kept
    // Callers may keep an entry pointer, so a reload must not free the entries already handed out.
    trReloadCatalogs();
    EXPECT_EQ(entry->text(), "Сертифікат");  // still readable after a reload
}

TEST_F(TranslationTest, StoredLanguageIsPersistedPerUser) {
    EXPECT_LT(getStoredLanguageID(), 0);
    ASSERT_EQ(storeLanguageID(kLangEnglish), kResultOk);
    EXPECT_EQ(getStoredLanguageID(), kLangEnglish);
    // Storing a language also makes it current, without a separate setCurrentLanguageID().
    EXPECT_EQ(getCurrentLanguageID(), kLangEnglish);
    EXPECT_TRUE(fs::exists(dir_.path() / "config" / "verdan" / "language"));

    // Another user (another configuration folder) has none stored.
    ScopedTempDir other;
    // No reset follows, so both functions must notice the new folder by themselves.
    setenv("XDG_CONFIG_HOME", other.path().c_str(), 1);
    EXPECT_LT(getStoredLanguageID(), 0);
    EXPECT_EQ(getCurrentLanguageID(), kDefaultLanguageID);
}

TEST_F(TranslationTest, UnknownLanguageNumbersAreRejected) {
    ASSERT_EQ(storeLanguageID(kLangRussian), kResultOk);
    for (int bad : {0, 4, -1, -3, 1000}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(storeLanguageID(bad), kErrUnknownLanguage);
        EXPECT_EQ(setCurrentLanguageID(bad), kErrUnknownLanguage);
        EXPECT_FALSE(isSupportedLanguageID(bad));
    }
    // A refused number leaves both the stored and the current language as they were.
    EXPECT_EQ(getStoredLanguageID(), kLangRussian);
    EXPECT_EQ(getCurrentLanguageID(), kLangRussian);
}

TEST_F(TranslationTest, DamagedStoredValueReadsAsNone) {
    fs::create_directories(dir_.path() / "config" / "verdan");
    // The whole content must be the number of a known language: 2x starts well but has a tail, 7
    // is no language, and the last one overflows 64 bits.
    for (const char* content : {"", "abc", "7", "2x", "99999999999999999999"}) {
        SCOPED_TRACE(content);
        std::ofstream(dir_.path() / "config" / "verdan" / "language") << content;
        EXPECT_LT(getStoredLanguageID(), 0);
    }
}

TEST_F(TranslationTest, SupportedLanguagesInNumberOrder) {
    const auto& languages = getSupportedLanguages();
    ASSERT_EQ(languages.size(), 3u);
    EXPECT_EQ(languages[0].id, kLangRussian);
    EXPECT_STREQ(languages[1].code, "uk");
    EXPECT_STREQ(languages[2].name, "English");
}

TEST(FileNameSuffix, ConventionPerLanguage) {
    struct Case {
        const char* path;
        int language;
        const char* expected;
    };
    // The suffix goes before the last dot of the file name, so a.tar.gz becomes a.tar_uk.gz. A dot
    // in a folder name or at the very start of the file name begins no extension, and the suffix
    // is then added at the end. Russian and unknown numbers such as 9 leave the path unchanged.
    const Case cases[] = {
        {"/opt/kw/steps/chk_step0.html", kLangUkrainian, "/opt/kw/steps/chk_step0_uk.html"},
        {"/opt/kw/steps/chk_step0.html", kLangEnglish, "/opt/kw/steps/chk_step0_en.html"},
        {"/opt/kw/steps/chk_step0.html", kLangRussian, "/opt/kw/steps/chk_step0.html"},
        {"printKeys.xcfg", kLangEnglish, "printKeys_en.xcfg"},
        {"/opt/kw.d/readme", kLangUkrainian, "/opt/kw.d/readme_uk"},
        {"/home/u/.profile", kLangUkrainian, "/home/u/.profile_uk"},
        {"a.tar.gz", kLangUkrainian, "a.tar_uk.gz"},
        {"x.html", 9, "x.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(trAddFNLangSuffix(c.path, c.language), c.expected);
    }
}

// The catalogs the build compiles from translations/ carry baselib's own texts.
TEST(BuiltCatalogs, BaselibTextsAreTranslated) {
    ScopedTempDir config;
    setenv("VERDAN_ALLUSERS", PKI_BUILD_DATA_DIR, 1);
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    // With no fixture here, the test itself drops catalogs loaded earlier from other folders.
    trReloadCatalogs();
    ASSERT_EQ(setCurrentLanguageID(kLangEnglish), kResultOk);
    EXPECT_STREQ(vdnTranslateString("Файл не найден"), "File not found");
    ASSERT_EQ(setCurrentLanguageID(kLangUkrainian), kResultOk);
    EXPECT_STREQ(vdnTranslateString("Файл не найден"), "Файл не знайдено");
    resetCurrentLanguageID();
    unsetenv("VERDAN_ALLUSERS");
    trReloadCatalogs();
}

}  // namespace
