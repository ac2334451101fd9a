// What the program does before its first page: the command line, the language, the facility of
// its own codes and the one value of its settings file.
#pragma once

#include <string>
#include <vector>

#include "baselib/result.h"
#include "baselib/types.h"

constexpr std::uint32_t kCAFacility = 0x900000;

// Applies "-lang=N" (or "/lang=N", any case) arguments, the last one winning; a value that is
// not a non-negative number is ignored. args[0] is the program and is skipped.
void parseCommandLine(const std::vector<std::string>& args);
// The language of this run: the stored one, or 2 stored when none is.
void settleLanguage();

// The text of a code of the 0x900000 facility, translated; "Неизвестный код" for others.
TCString caFacilityText(TResult code);
void registerCAFacility();

// The program's settings file: its own path with the extension ".ini".
TCString programSettingsPath(const TCString& programPath);
// "httpRA" of the section with the empty name, at most 259 characters; empty when missing.
TCString readRegistrationServiceUrl(const TCString& settingsPath);
