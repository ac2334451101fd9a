// Input: macro definitions "NAME=VALUE", one a line, then a NUL byte, then the text to expand.
// Registers the macros, expands the text both ways, and checks the results against what each
// macro stands for; the macros are removed again after every input.
#include "fuzzcheck.h"

#include <pkicore/cfgmacros.h>
#include <pkicore/corecodes.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

using pkifuzz::require;

namespace {

// Counts distinct folded names, so refused lines and redefinitions do not use up the limit.
constexpr std::size_t kMaxMacros = 8;

using Definitions = std::map<TCString, TCString>;  // folded name -> value

// Returns the last value set for each folded name, and fills names with the spelling last
// registered, which the caller needs for lookups and removal.
Definitions registerAll(std::string_view definitions, std::map<TCString, TCString>& names) {
    Definitions values;
    std::size_t start = 0;
    while (start < definitions.size() && values.size() < kMaxMacros) {
        std::size_t end = definitions.find('\n', start);
        if (end == std::string_view::npos) {
            end = definitions.size();
        }
        const std::string_view line = definitions.substr(start, end - start);
        // After a last line without a newline this is size + 1, which ends the loop.
        start = end + 1;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        // Only the first equals sign splits the line: "A=B=C" gives the name A and the value
        // "B=C".
        const TCString name(line.substr(0, equals));
        const TCString value(line.substr(equals + 1));
        const TResult status = registerCFGMacro(name, value);
        if (name.empty() || name.find('$') != TCString::npos) {
            require(status == kLyXBadMacroName);
            continue;
        }
        require(status == kResultOk);
        // A later line replaces an earlier one that differs only in case: "a=1" then "A=2" leaves
        // one entry, spelled A with value 2.
        values[tcs::foldCase(name)] = value;
        names[tcs::foldCase(name)] = name;
    }
    return values;
}

bool validStatus(TResult status) {
    return status == kResultOk || status == kLyXUnknownMacro || status == kLyXMacroLoop;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = pkifuzz::asText(data, size);
    const std::size_t split = input.find('\0');
    const std::string_view definitions = input.substr(0, split);
    // Without a NUL, split is npos and split + 1 would wrap to 0, making the definitions serve as
    // the text too; the text is empty instead.
    const TCString text(split == std::string_view::npos ? std::string_view()
                                                        : input.substr(split + 1));

    std::map<TCString, TCString> names;
    const Definitions values = registerAll(definitions, names);

    for (bool nested : {false, true}) {
        TResult status = kResultOk;
        const TCString expanded = substCFGMacroValues(text, nested, &status);
        require(validStatus(status));
        if (text.find('$') == TCString::npos) {
            require(expanded == text && status == kResultOk);
        }
    }
    for (const auto& [folded, value] : values) {
        const TCString& name = names.at(folded);
        require(isCFGMacroSet(name) && getCFGMacroValue(name) == value);
        TResult status = kResultOk;
        // Without nesting the value must come out verbatim, even if it contains '$': for A=x,
        // "[$A$]" gives "[x]".
        require(substCFGMacroValues("[$" + name + "$]", false, &status) == "[" + value + "]" &&
                status == kResultOk);
        // A value with '$' may itself expand, name an unknown macro or loop, so the nested result
        // is predictable only without one.
        if (value.find('$') == TCString::npos) {
            require(substCFGMacroValues("$" + name + "$", true, &status) == value &&
                    status == kResultOk);
        }
    }
    for (const auto& [folded, name] : names) {
        unregisterCFGMacro(name);
        // Registrations outlive this call, so leftovers would leak into the next input. ALLUSERS,
        // in any case, may remain set after removal.
        require(!isCFGMacroSet(name) || tcs::iequals(name, "ALLUSERS"));
    }
    return 0;
}
