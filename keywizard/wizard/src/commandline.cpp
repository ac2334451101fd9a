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

TWizardCommandLine parseCommandLine(const std::vector<std::string>& args) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--help")
            return {TWizardCommand::Help, {}};
        if (args[i] == "--version")
            return {TWizardCommand::Version, {}};
        if (tcs::startsWith(args[i], "--"))
            return {TWizardCommand::Wrong, args[i]};
    }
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
    return {};
}

std::string wizardUsage() {
    return "keywizard: changes the keys of a key container, step by step, in a window.\n"
           "\n"
           "Usage: keywizard [-lang=N]\n"
           "\n"
           "  -lang=N     the interface language, stored for the next runs: 1 Russian,\n"
           "              2 Ukrainian (the default), 3 English; /lang=N too\n"
           "  --help      this text\n"
           "  --version   the program's version\n"
           "\n"
           "Qt's own options (-platform, -style, ...) are passed on to Qt; other arguments\n"
           "without \"--\" are ignored. The registration service is named in keywizard.ini\n"
           "beside the program, else in /etc/keywizard.ini (httpRA, httpRACaFile).\n"
           "\n"
           "Exit status: 0 when the window closes, 255 when the start-up fails (the\n"
           "configuration does not load), 2 for a wrong command line.\n";
}

void settleLanguage() {
    if (getStoredLanguageID() < 0)
        storeLanguageID(kDefaultLanguageID);
    // A language chosen from a menu during the run applies from the next start.
    setCurrentLanguageID(getCurrentLanguageID());
    LyX_IntTranslations(2, 0);
}
