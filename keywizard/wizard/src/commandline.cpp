#include <cerrno>
#include <cstdlib>

#include "baselib/translation.h"
#include "pkicore/translations.h"
#include "wizard/startup.h"

namespace {

constexpr std::size_t kMaxLanguageDigits = 100;

// -1 unless the text is a whole decimal number that fits an int.
int languageNumber(const std::string& text) {
    if (text.empty())
        return -1;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < -1 || value > 0x7FFFFFFF)
        return -1;
    return static_cast<int>(value);
}

}  // namespace

void parseCommandLine(const std::vector<std::string>& args) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string argument = args[i];
        if (!argument.empty() && argument[0] == '/')
            argument[0] = '-';
        if (!tcs::startsWith(tcs::foldCase(argument), "-lang="))
            continue;
        const int id = languageNumber(argument.substr(6, kMaxLanguageDigits));
        if (id >= 0)
            storeLanguageID(id);
    }
}

void settleLanguage() {
    if (getStoredLanguageID() < 0)
        storeLanguageID(kDefaultLanguageID);
    // A language chosen from a menu during the run applies from the next start.
    setCurrentLanguageID(getCurrentLanguageID());
    LyX_IntTranslations(2, 0);
}
