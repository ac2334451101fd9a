// What the program does before its first page: the command line, the language, the facility of
// its own codes and the values of its settings file.
#pragma once

#include <string>
#include <vector>

#include "baselib/result.h"
#include "baselib/types.h"

constexpr std::uint32_t kCAFacility = 0x900000;
// Two CA codes (0xC890001D, 0xC890001E) carry one more facility bit; the same texts serve them.
constexpr std::uint32_t kCAFacilityHigh = 0x08900000;
// The key container is open in another run of the program.
constexpr TResult kContainerInUse = 0xC0900301u;
// A request file was to replace the key container's own file.
constexpr TResult kRequestOverContainer = 0xC0900302u;

// What the command line asks of the program.
enum class TWizardCommand { Run, Help, Version, Wrong };
struct TWizardCommandLine {
    TWizardCommand command = TWizardCommand::Run;
    std::string wrongArgument;  // the first unknown "--" option, for Wrong
};

// "--help" and "--version" ask for the help or the version; any other argument that begins with
// "--" is wrong. Otherwise (Run) applies "-lang=N" (or "/lang=N", any case) arguments, the last
// one winning; a value that is not a non-negative number is ignored, and so is every other
// argument (the toolkit's own, such as -platform, among them). args[0] is the program and is
// skipped. Nothing is stored unless the program is to run.
TWizardCommandLine parseCommandLine(const std::vector<std::string>& args);
// What --help prints, in the interface language.
std::string wizardUsage();
// The refusal of an unknown option with the hint to --help, in the interface language.
std::string wrongOptionText(const std::string& option);
// The language of this run: the stored one, or 2 stored when none is.
void settleLanguage();

// The text of a code of the CA facilities, translated; "Неизвестный код" for others.
TCString caFacilityText(TResult code);
// Registers caFacilityText for both CA facilities.
void registerCAFacility();

// The program's settings file: its own path with the extension ".ini" when that file exists;
// otherwise the same name in systemConfigDir (an installed program's /etc), when one is given.
TCString programSettingsPath(const TCString& programPath, const TCString& systemConfigDir);
// A value of the section with the empty name, at most 259 characters; empty when missing.
TCString readProgramSetting(const TCString& settingsPath, const char* key);
// "httpRA": the registration service's base URL.
TCString readRegistrationServiceUrl(const TCString& settingsPath);
// "httpRACaFile": the CA certificate that chains from the service must verify to; a relative
// path is taken from the settings file's folder. Empty when not set.
TCString readRegistrationServiceCaFile(const TCString& settingsPath);
