// A command line of "--name value" options and switches.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

class TCServiceOptions {
  public:
    // valued: the options that take a value (a repeated one keeps every value); switches: those
    // that take none. False, with the offending word in error, for anything else.
    bool parse(int argc, char** argv, const std::set<std::string>& valued,
               const std::set<std::string>& switches, std::string& error);

    bool has(const std::string& name) const { return values_.count(name) != 0; }
    // The last value given, or fallback.
    std::string value(const std::string& name, const std::string& fallback = {}) const;
    const std::vector<std::string>& values(const std::string& name) const;

  private:
    std::map<std::string, std::vector<std::string>> values_;
};
