/*
 * Sorts the command line into a map from option name to its values, which the lookups then read. A
 * switch is an entry with no values.
 */
#include "service_options.h"

bool TCServiceOptions::parse(int argc, char** argv, const std::set<std::string>& valued,
                             const std::set<std::string>& switches, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (switches.count(word) != 0) {
            // Creates an empty entry, so has() is true while value() still gives the fallback.
            values_[word];
        } else if (valued.count(word) != 0 && i + 1 < argc) {
            values_[word].push_back(argv[++i]);
        } else {
            error = word;
            return false;
        }
    }
    return true;
}

std::string TCServiceOptions::value(const std::string& name, const std::string& fallback) const {
    const auto found = values_.find(name);
    return found == values_.end() || found->second.empty() ? fallback : found->second.back();
}

const std::vector<std::string>& TCServiceOptions::values(const std::string& name) const {
    // Static, so the returned reference stays valid after the call.
    static const std::vector<std::string> none;
    const auto found = values_.find(name);
    return found == values_.end() ? none : found->second;
}
