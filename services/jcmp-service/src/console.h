// Output of the program: texts in Russian (marked with TR_NOOP for the catalogs), translated
// into the stored language.
#pragma once

#include "jcmp_codes.h"

#include <baselib/result.h>
#include <baselib/translation.h>

#include <string>

// A line on standard output from a translated format.
void say(const char* russianFormat, ...) __attribute__((format(printf, 1, 2)));
// A message on standard error from a translated format.
void complain(const char* russianFormat, ...) __attribute__((format(printf, 1, 2)));
// A message on standard error with the text and number of a result code after it.
void complainCode(TResult code, const char* russianFormat, ...)
    __attribute__((format(printf, 2, 3)));
// The text formatted from a translated format.
std::string formatText(const char* russianFormat, ...) __attribute__((format(printf, 1, 2)));
// Writes an error outcome's message and code on standard error; false for a success.
bool reportFailure(const TJcmpOutcome& outcome);
