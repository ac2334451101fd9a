/*
 * Turns the command line into a command and settles the interface language. The two meet in the
 * stored language number: parseCommandLine writes it and settleLanguage reads it, so parsing has
 * to come first for a -lang argument to count in the same run.
 */
#include <cerrno>
#include <cstdlib>

#include "baselib/translation.h"
#include "pkicore/translations.h"
#include "wizard/startup.h"

namespace {

constexpr std::size_t kMaxLanguageDigits = 100;

// -1 unless the text is a whole decimal number that fits an int.
int languageNumber(const std::string& text) {
    // Without this test strtol would give 0 with nothing left over, and "-lang=" would select
    // language 0.
    if (text.empty())
        return -1;
    // strtol sets errno on overflow but does not clear it on success, so an old value would spoil
    // a good number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // "3x" fails because the end pointer stops at "x"; 3000000000 fails on the int limit or, where
    // long is 32 bits wide, through errno.
    if (errno != 0 || *end != '\0' || value < -1 || value > 0x7FFFFFFF)
        return -1;
    return static_cast<int>(value);
}

}  // namespace

TWizardCommandLine parseCommandLine(const std::vector<std::string>& args) {
    // A full pass before anything is stored: "-lang=3 --help" returns Help and leaves the language
    // alone. The first "--" argument decides, so "--foo --help" is Wrong.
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
        // "/LANG=3" has become "-LANG=3" by now and matches after folding; the six characters of
        // "-lang=" are then cut off and "3" is stored.
        if (!tcs::startsWith(tcs::foldCase(argument), "-lang="))
            continue;
        const int id = languageNumber(argument.substr(6, kMaxLanguageDigits));
        if (id >= 0)
            storeLanguageID(id);
    }
    return {};
}

std::string wizardUsage() {
    return vdnTranslateString(
        "keywizard: смена ключей контейнера шаг за шагом, в окне.\n"
        "\n"
        "Использование: keywizard [-lang=N]\n"
        "\n"
        "  -lang=N     язык интерфейса, запоминается для следующих запусков: 1 русский,\n"
        "              2 украинский (по умолчанию), 3 английский; также /lang=N\n"
        "  --help      этот текст\n"
        "  --version   версия программы\n"
        "\n"
        "Параметры Qt (-platform, -style, ...) передаются Qt; прочие аргументы без \"--\"\n"
        "пропускаются. Сервис регистрации указывается в keywizard.ini рядом с программой,\n"
        "иначе в /etc/keywizard.ini (httpRA, httpRACaFile).\n"
        "\n"
        "Код завершения: 0, когда окно закрыто; 255, когда запуск не удался (не загружена\n"
        "конфигурация); 2 при неверной командной строке.\n");
}

std::string wrongOptionText(const std::string& option) {
    return tcs::format(
        vdnTranslateString("keywizard: неизвестный параметр %s\nСправка: keywizard --help\n"),
        option.c_str());
}

void settleLanguage() {
    if (getStoredLanguageID() < 0)
        storeLanguageID(kDefaultLanguageID);
    // A language chosen from a menu during the run applies from the next start.
    setCurrentLanguageID(getCurrentLanguageID());
    LyX_IntTranslations(2, 0);
}
