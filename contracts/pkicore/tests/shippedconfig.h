// Where the shipped configuration files lie in the source tree.
#pragma once

#include <cstdlib>
#include <string>

namespace pkitest {

inline std::string shippedConfig(const std::string& name) {
    const char* source = std::getenv("PKI_SOURCE_DIR");
    const std::string root = source != nullptr ? source : "/work/main";
    return root + "/keywizard/data/config/" + name;
}

}  // namespace pkitest
