// Where the programs and modules the PKCS#11 tests use are: set by the build, empty when absent.
#pragma once

#include <string>
#include <vector>

namespace pkcs11test {

struct Tools {
    std::string softhsmModule;
    std::string softhsmUtil;
    std::string pkcs11Tool;
    std::string daemon;
    std::string proxyModule;
    // Sanitizer runtimes a sanitized module needs preloaded in an unsanitized program.
    std::string sanitizerPreload;
};

const Tools& tools();

// Empty when every listed tool is present, else a reason to skip.
std::string missingTools(bool needsPkcs11Tool = false);

struct CommandResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error together
};

// Runs a program (no shell) with extra environment variables (NAME=VALUE) and waits for it.
CommandResult runCommand(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment = {});

}  // namespace pkcs11test
