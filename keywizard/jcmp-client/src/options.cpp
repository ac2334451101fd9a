/*
 * Turns the argument list into TCClientOptions, driven by a table of commands. One pass stores
 * option values and flags as they come and gathers the remaining words; only afterwards is the
 * first of those words looked up as the command, so options may stand before or after it. The
 * options seen are then checked against the command's row, followed by the operands, the URL and
 * the container, and last the CA file falls back to the environment. When parsing fails, the
 * options may already be partly filled.
 */
#include "options.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <set>

#include "baselib/translation.h"

namespace {

// A buffer larger than this is a typing error rather than a caller's buffer.
constexpr long long kMaxCapacity = 64ll * 1024 * 1024;
constexpr const char* kCaFileVariable = "LYX_JCMP_CA_FILE";

// One row of the command table: the spelling, the exact number of operands and whether --container
// is required. ownOptions lists only what the command takes beyond the common options and, for
// container commands, the container options.
struct TCCommandRule {
    const char* name;
    TCClientCommand command;
    std::size_t operands;
    bool needsContainer;
    std::vector<std::string> ownOptions;
};

// Built on the first call and kept for the rest of the run, so the iterator and the names the
// parser takes from it stay valid.
const std::vector<TCCommandRule>& commandRules() {
    static const std::vector<TCCommandRule> rules = {
        {"register", TCClientCommand::Register, 2, false, {"--ignore-similar"}},
        {"issue",
         TCClientCommand::Issue,
         2,
         false,
         {"--full-chain", "--include-service-certs", "--capacity", "--out"}},
        {"status", TCClientCommand::Status, 2, false, {}},
        {"load", TCClientCommand::Load, 2, false, {"--capacity", "--out"}},
        {"restrictions", TCClientCommand::Restrictions, 0, false, {"--word"}},
        {"register-all", TCClientCommand::RegisterAll, 0, true, {}},
        {"issue-all", TCClientCommand::IssueAll, 0, true, {}},
        {"fetch", TCClientCommand::Fetch, 0, true, {}},
        {"status-table", TCClientCommand::StatusTable, 0, true, {}},
        {"renew", TCClientCommand::Renew, 0, true, {"--new-password-file", "--early", "--wait"}},
    };
    return rules;
}

// Options of every command, and those of the container commands.
const std::set<std::string> kCommonOptions = {"--url", "--json", "--ca-file", "--verbose"};
const std::set<std::string> kContainerOptions = {"--container", "--password-file"};
// Membership here makes the parser take the next argument as the option's value; the set below
// holds those that stand alone. A new option needs an entry in one of the two, a branch in
// storeValue or storeFlag, and a place in the common, container or command's own list. Without the
// branch it would be accepted and have no effect.
const std::set<std::string> kValueOptions = {
    "--url",      "--ca-file", "--container", "--password-file", "--new-password-file",
    "--capacity", "--out",     "--word",      "--wait"};
const std::set<std::string> kFlagOptions = {
    "--json", "--verbose", "--ignore-similar", "--full-chain", "--include-service-certs",
    "--early"};

// Both bounds are allowed: --capacity 67108864 passes and 67108865 is refused. The callers choose
// bounds that fit the field they fill, so their casts after this check lose nothing. The option
// argument only names the culprit in the error, and may be an operand's label such as TYPE.
bool readNumber(const std::string& option, const std::string& text, long long low, long long high,
                long long& value, TCString& error) {
    if (!tcs::toInt(text, value) || value < low || value > high) {
        error = tcs::format(vdnTranslateString("неверное число в параметре %s: \"%s\""),
                            option.c_str(), text.c_str());
        return false;
    }
    return true;
}

// Stores a value without asking whether the command takes it, since the command may not have been
// read yet. A repeated option overwrites the earlier value: --wait 5 --wait 9 leaves 9. False
// comes only from a number that cannot be read or is out of range.
bool storeValue(const std::string& option, const std::string& value, TCClientOptions& options,
                TCString& error) {
    long long number = 0;
    if (option == "--url") {
        options.url = value;
    } else if (option == "--ca-file") {
        options.caFile = value;
    } else if (option == "--container") {
        options.containerPath = value;
    } else if (option == "--password-file") {
        options.passwordFile = value;
    } else if (option == "--new-password-file") {
        options.newPasswordFile = value;
    } else if (option == "--out") {
        options.outFile = value;
    } else if (option == "--capacity") {
        if (!readNumber(option, value, 1, kMaxCapacity, number, error))
            return false;
        options.capacity = static_cast<int>(number);
    } else if (option == "--word") {
        if (!readNumber(option, value, 0, std::numeric_limits<std::uint32_t>::max(), number, error))
            return false;
        options.word = static_cast<std::uint32_t>(number);
    } else if (option == "--wait") {
        if (!readNumber(option, value, 0, std::numeric_limits<int>::max(), number, error))
            return false;
        options.waitSeconds = static_cast<int>(number);
    }
    return true;
}

// Flags can only be switched on, so repeating one changes nothing.
void storeFlag(const std::string& option, TCClientOptions& options) {
    if (option == "--json")
        options.json = true;
    else if (option == "--verbose")
        options.verbose = true;
    else if (option == "--ignore-similar")
        options.ignoreSimilar = true;
    else if (option == "--full-chain")
        options.fullChain = true;
    else if (option == "--include-service-certs")
        options.includeServiceCerts = true;
    else if (option == "--early")
        options.early = true;
}

// Requires the exact operand count and fills one of two pairs of fields, leaving the other pair at
// its defaults.
bool readOperands(const TCCommandRule& rule, const std::vector<std::string>& operands,
                  TCClientOptions& options, TCString& error) {
    if (operands.size() != rule.operands) {
        error = tcs::format(vdnTranslateString("неверное число операндов команды %s"), rule.name);
        return false;
    }
    // Each row of the table has either no operands or two, so past this point operands[0] and
    // operands[1] both exist. A row with one operand would break that.
    if (rule.operands == 0)
        return true;
    long long number = 0;
    // The same two words land in different fields: "issue 3 abc" sets objectType 3 and objectFile
    // abc, while "status 3 abc" sets objectClass 3 and objectId abc.
    const bool byType =
        rule.command == TCClientCommand::Register || rule.command == TCClientCommand::Issue;
    if (!readNumber(byType ? "TYPE" : "CLASS", operands[0], 0,
                    std::numeric_limits<std::int32_t>::max(), number, error))
        return false;
    if (byType) {
        options.objectType = static_cast<int>(number);
        options.objectFile = operands[1];
    } else {
        options.objectClass = static_cast<int>(number);
        options.objectId = operands[1];
    }
    return true;
}

}  // namespace

// The answer comes from the table, so renew counts too, and None, which has no row, gives false.
bool isContainerCommand(TCClientCommand command) {
    return std::any_of(commandRules().begin(), commandRules().end(), [command](const auto& rule) {
        return rule.command == command && rule.needsContainer;
    });
}

bool parseClientOptions(const std::vector<std::string>& args, TCClientOptions& options,
                        TCString& error) {
    std::vector<std::string> positional;
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help and version end parsing at once with true, before the command or the URL is
        // checked, so the caller must look at these two flags before using anything else. An error
        // in an earlier argument still wins.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return true;
        }
        if (arg == "--version") {
            options.version = true;
            return true;
        }
        if (kValueOptions.count(arg)) {
            if (i + 1 >= args.size()) {
                error =
                    tcs::format(vdnTranslateString("параметр %s требует значения"), arg.c_str());
                return false;
            }
            // The next argument is the value whatever it looks like, and the increment keeps it
            // from being read again: "--out --json" names a file --json and leaves the flag off.
            if (!storeValue(arg, args[++i], options, error))
                return false;
            seen.push_back(arg);
        } else if (kFlagOptions.count(arg)) {
            storeFlag(arg, options);
            seen.push_back(arg);
        } else if (arg.size() > 1 && arg.front() == '-') {
            // An operand such as -5 also ends here. A lone "-" is too short for this branch and is
            // kept as a positional word.
            error = tcs::format(vdnTranslateString("неизвестный параметр \"%s\""), arg.c_str());
            return false;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.empty()) {
        error = vdnTranslateString("не задана команда");
        return false;
    }
    const auto& rules = commandRules();
    const auto rule = std::find_if(rules.begin(), rules.end(),
                                   [&](const auto& r) { return positional[0] == r.name; });
    if (rule == rules.end()) {
        error =
            tcs::format(vdnTranslateString("неизвестная команда \"%s\""), positional[0].c_str());
        return false;
    }
    options.command = rule->command;
    // This has to wait until the command is known. For "--capacity 10 fetch" the value was read
    // without complaint, but the option is in neither shared set nor in the row of fetch, so it is
    // refused here.
    for (const std::string& option : seen) {
        const bool allowed = kCommonOptions.count(option) ||
                             (rule->needsContainer && kContainerOptions.count(option)) ||
                             std::find(rule->ownOptions.begin(), rule->ownOptions.end(), option) !=
                                 rule->ownOptions.end();
        if (!allowed) {
            error = tcs::format(vdnTranslateString("параметр %s не относится к команде %s"),
                                option.c_str(), rule->name);
            return false;
        }
    }
    // The first positional word is the command itself; only the words after it are operands.
    if (!readOperands(*rule, {positional.begin() + 1, positional.end()}, options, error))
        return false;
    if (options.url.empty()) {
        error = vdnTranslateString("не задан адрес службы (--url)");
        return false;
    }
    if (rule->needsContainer && options.containerPath.empty()) {
        error = tcs::format(vdnTranslateString("команда %s требует --container"), rule->name);
        return false;
    }
    // The command line wins over the environment. getenv returns null for an unset variable, which
    // a string must not be built from, so that case becomes an empty path and applyTrustedCa then
    // does nothing.
    if (options.caFile.empty()) {
        const char* fromEnvironment = std::getenv(kCaFileVariable);
        options.caFile = fromEnvironment ? fromEnvironment : "";
    }
    return true;
}

// Joins three separately translated pieces. The commands and options are written out by hand
// rather than taken from the table, so a change there must be repeated here; likewise 16384
// repeats kDefaultCapacity.
TCString clientUsage() {
    TCString usage = vdnTranslateString(
        "jcmp-client: операции службы регистрации и смена ключей контейнера из командной "
        "строки.\n\n");
    usage += vdnTranslateString(
        "Использование:\n"
        "  jcmp-client --url URL [--json] register ТИП ФАЙЛ [--ignore-similar]\n"
        "  jcmp-client --url URL [--json] issue ТИП ФАЙЛ [--full-chain] "
        "[--include-service-certs]\n"
        "              [--capacity N] [--out ФАЙЛ]\n"
        "  jcmp-client --url URL [--json] status КЛАСС ID\n"
        "  jcmp-client --url URL [--json] load КЛАСС ID [--capacity N] [--out ФАЙЛ]\n"
        "  jcmp-client --url URL [--json] restrictions [--word N]\n"
        "  jcmp-client --url URL --container ФАЙЛ [--password-file ФАЙЛ] [--json]\n"
        "              register-all | issue-all | fetch | status-table\n"
        "  jcmp-client --url URL --container ФАЙЛ [--password-file ФАЙЛ] "
        "[--new-password-file ФАЙЛ]\n"
        "              [--json] renew [--early] [--wait СЕКУНДЫ]\n"
        "\n"
        "ФАЙЛ объекта: DER-объект или файл \".rq7\". --capacity: размер буфера (16384).\n"
        "--ca-file ФАЙЛ (или переменная LYX_JCMP_CA_FILE): сертификат ЦСК, к которому должны\n"
        "сводиться полученные цепочки. Пароли читаются только из файлов (первая строка), без\n"
        "--password-file - со стандартного ввода.\n"
        "renew: 0 - новые сертификаты в контейнере, 2 - запросы зарегистрированы и ожидают,\n"
        "1 - ошибка.\n");
    usage += vdnTranslateString(
        "--verbose: строки журнала событий на стандартный поток ошибок (без него - в системный\n"
        "журнал). jcmp-client --help | --version: эта справка; версия программы.\n"
        "Код завершения остальных команд: 0 - код результата меньше 0xC0000000, иначе 1;\n"
        "неверная командная строка - 1.\n");
    return usage;
}
