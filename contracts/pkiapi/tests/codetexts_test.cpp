// Every result code that baselib, pkicore, pkiapi and tokenstore declare has its text in Russian,
// Ukrainian and English. The codes are read from the headers that declare them, so a code added
// without a text (or without its translations) fails here.
#include <pkiapi/codes.h>

#include <baselib/files.h>
#include <baselib/messages.h>
#include <baselib/translation.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>

namespace {

namespace fs = std::filesystem;

struct DeclaredCode {
    std::string name;
    TResult code;
};

// The headers' constants: "constexpr TResult kName = 0x...u;" or "= makeErrorCode(kFacility, n);"
// (or makeWarningCode), facilities given as "constexpr std::uint32_t kFacility = 0x...;".
std::vector<DeclaredCode> declaredCodes() {
    const fs::path contracts = fs::path(__FILE__).parent_path().parent_path().parent_path();
    const std::vector<fs::path> headers = {
        contracts / "baselib/include/baselib/result.h",
        contracts / "pkicore/include/pkicore/lyxcodes.h",
        contracts / "pkicore/include/pkicore/corecodes.h",
        contracts / "pkiapi/include/pkiapi/codes.h",
        contracts / "tokenstore/include/tokenstore/codes.h",
    };
    const std::regex facilityRe(R"(constexpr\s+std::uint32_t\s+(k\w+)\s*=\s*(0x[0-9A-Fa-f]+)u?;)");
    const std::regex codeRe(R"(constexpr\s+TResult\s+(k\w+)\s*=\s*([^;]+);)");
    const std::regex literalRe(R"(\s*(0x[0-9A-Fa-f]+|\d+)u?\s*)");
    const std::regex madeRe(R"(\s*make(Error|Warning)Code\((k\w+),\s*(0x[0-9A-Fa-f]+|\d+)\)\s*)");
    std::map<std::string, std::uint32_t> facilities;
    std::vector<DeclaredCode> codes;
    for (const fs::path& header : headers) {
        std::string text;
        EXPECT_TRUE(readWholeFile(header.string(), text)) << header;
        EXPECT_FALSE(text.empty()) << header;
        for (std::sregex_iterator it(text.begin(), text.end(), facilityRe), end; it != end; ++it) {
            facilities[(*it)[1]] = static_cast<std::uint32_t>(std::stoul((*it)[2], nullptr, 0));
        }
        for (std::sregex_iterator it(text.begin(), text.end(), codeRe), end; it != end; ++it) {
            const std::string name = (*it)[1], value = (*it)[2];
            std::smatch parts;
            if (std::regex_match(value, parts, literalRe)) {
                codes.push_back({name, static_cast<TResult>(std::stoul(parts[1], nullptr, 0))});
            } else if (std::regex_match(value, parts, madeRe) && facilities.count(parts[2])) {
                const auto condition = static_cast<std::uint32_t>(std::stoul(parts[3], nullptr, 0));
                codes.push_back({name, parts[1] == "Error"
                                           ? makeErrorCode(facilities[parts[2]], condition)
                                           : makeWarningCode(facilities[parts[2]], condition)});
            } else {
                ADD_FAILURE() << "cannot read the value of " << name << ": " << value;
            }
        }
    }
    return codes;
}

class CodeTextsTest : public ::testing::Test {
  protected:
    void SetUp() override { registerPkiApiMessages(); }
    void TearDown() override { resetCurrentLanguageID(); }

    static TCString textIn(int language, TResult code) {
        EXPECT_EQ(setCurrentLanguageID(language), kResultOk);
        return BLIB_GetTextMessage(code);
    }
};

TEST_F(CodeTextsTest, EveryDeclaredCodeHasItsTextInEveryLanguage) {
    const std::vector<DeclaredCode> codes = declaredCodes();
    ASSERT_GT(codes.size(), 80u) << "the headers were not read";
    const TCString unknown = textIn(kLangRussian, 0xC07F0001u);
    for (const DeclaredCode& declared : codes) {
        // isTokenEmpty's warning is a value fixed in the registration client's facility; its
        // text is the one isTokenEmpty hands back with it.
        if (declared.code == kResultOk || declared.name == "kP11TokenHasKeys") {
            continue;
        }
        SCOPED_TRACE(declared.name);
        const TCString russian = textIn(kLangRussian, declared.code);
        EXPECT_FALSE(russian.empty());
        EXPECT_EQ(russian.find(unknown.substr(0, unknown.find("0x"))), std::string::npos)
            << russian;
        const TCString ukrainian = textIn(kLangUkrainian, declared.code);
        const TCString english = textIn(kLangEnglish, declared.code);
        EXPECT_FALSE(ukrainian.empty());
        EXPECT_NE(ukrainian, russian) << "no Ukrainian entry";
        EXPECT_FALSE(english.empty());
        EXPECT_NE(english, russian) << "no English entry";
    }
}

}  // namespace
