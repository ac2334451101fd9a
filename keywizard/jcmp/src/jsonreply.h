// Reading the service's JSON replies. Every value is read as its text, so the number 0 and the
// string "0" are the same value; objects and arrays have an empty text.
#pragma once

#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "baselib/result.h"
#include "baselib/types.h"

using TCJson = nlohmann::json;

// The translated text of a missing reply field, naming its dotted path.
TCString jsonMissingFieldText(std::string_view path);

// The value at a dotted path ("objInfo.status.value"), or null; when it is missing and error is
// given, error receives the missing-field text.
const TCJson* jsonFind(const TCJson& object, std::string_view path, TCString* error = nullptr);
// The text of a value: strings as they are, numbers and booleans as written in JSON, an empty
// text for objects and arrays.
TCString jsonValueText(const TCJson& value);
// Missing: out = defaultValue and false. Found: out = the value's text ("null" in any letter
// case giving an empty text) and true.
bool jsonText(const TCJson& object, std::string_view path, TCString& out,
              std::string_view defaultValue = {}, TCString* error = nullptr);
// True when found and its text is "true" in any letter case; defaultValue when missing.
bool jsonBool(const TCJson& object, std::string_view path, bool defaultValue);
// The integer when found and its text is one; defaultValue otherwise.
int jsonInt(const TCJson& object, std::string_view path, int defaultValue);

// A text holding a 32-bit integer, decimal (signed or unsigned range) or 0x-hexadecimal.
bool textToInt32(std::string_view text, std::int32_t& value);

// The body as a non-empty JSON object, left in reply (null otherwise); on failure the code
// (an empty body gives the HTTP status's code) and a translated message.
TResult parseReplyObject(std::string_view body, long httpStatus, TCJson& reply, TCString& message);
// Reads the reply of an operation: the outcome code of its "result" member and the message that
// goes with it (a translated text of ours when the reply itself is at fault). The parsed object
// is left in reply (null when the body was no JSON object).
TResult parseReplyBody(std::string_view body, long httpStatus, TCJson& reply, TCString& message);
