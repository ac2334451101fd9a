/*
 * Reads the arguments in two passes: the loop sorts them into options and plain words, and the
 * checks after it decide whether the words and options together make a command. Without words the
 * program serves, which needs a listen address; with words the first one names a command from the
 * table. A false result comes with a message, and the output may by then be partly filled, so
 * callers should use it only after true.
 */
#include "command_line.h"

#include "console.h"

namespace {

struct CommandName {
    const char* word;
    TJcmpCommand command;
    bool takesArgument;
};

// A command that takes an argument needs exactly one; approve is the exception, since --all stands
// in for the id.
constexpr CommandName kCommands[] = {
    {"list", TJcmpCommand::list, false},    {"approve", TJcmpCommand::approve, true},
    {"reject", TJcmpCommand::reject, true}, {"ca-cert", TJcmpCommand::caCert, false},
    {"demo", TJcmpCommand::demo, true},
};

}  // namespace

bool parseCommandLine(const std::vector<std::string>& args, TJcmpCommandLine& out,
                      std::string& error) {
    std::vector<std::string> words;
    bool haveListen = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help and version end the parsing at once, so they work without a data folder, but an
        // error in an earlier argument is reported first.
        if (arg == "--help" || arg == "-h") {
            out.command = TJcmpCommand::help;
            return true;
        }
        if (arg == "--version") {
            out.command = TJcmpCommand::version;
            return true;
        }
        if (arg == "--listen" || arg == "--data") {
            if (i + 1 >= args.size()) {
                error = formatText(TR_NOOP("Не задано значение параметра %s"), arg.c_str());
                return false;
            }
            // The next argument is taken as the value whatever it looks like, and the loop does
            // not see it again.
            const std::string& value = args[++i];
            if (arg == "--data") {
                out.dataFolder = value;
            } else if (!parseListenAddress(value, out.listen)) {
                error =
                    formatText(TR_NOOP("Неверный адрес %s: ожидается ХОСТ:ПОРТ"), value.c_str());
                return false;
            } else {
                haveListen = true;
            }
        } else if (arg == "--all") {
            out.all = true;
        } else if (!arg.empty() && arg[0] == '-') {
            error = formatText(TR_NOOP("Неизвестный параметр %s"), arg.c_str());
            return false;
        } else {
            words.push_back(arg);
        }
    }
    if (out.dataFolder.empty()) {
        error = formatText(TR_NOOP("Не задан каталог данных (--data КАТАЛОГ)"));
        return false;
    }
    if (words.empty()) {
        if (!haveListen) {
            error = formatText(TR_NOOP("Не задан адрес службы (--listen ХОСТ:ПОРТ)"));
            return false;
        }
        // Serving has no use for --all, so it is refused as if it were unknown.
        if (out.all) {
            error = formatText(TR_NOOP("Неизвестный параметр %s"), "--all");
            return false;
        }
        out.command = TJcmpCommand::serve;
        return true;
    }
    const CommandName* found = nullptr;
    for (const CommandName& name : kCommands) {
        if (words[0] == name.word) {
            found = &name;
        }
    }
    if (found == nullptr) {
        error = formatText(TR_NOOP("Неизвестная команда %s"), words[0].c_str());
        return false;
    }
    out.command = found->command;
    const bool allowsAll = found->command == TJcmpCommand::approve;
    // The count includes the command word: "approve 7" needs 2 words and "approve --all" needs 1,
    // so "approve --all 7" has one too many and is refused.
    const std::size_t wanted = found->takesArgument && !(allowsAll && out.all) ? 2 : 1;
    if (haveListen || (out.all && !allowsAll) || words.size() != wanted) {
        error = formatText(TR_NOOP("Неверные аргументы команды %s"), found->word);
        return false;
    }
    if (wanted == 2) {
        out.argument = words[1];
    }
    return true;
}
