// Configuration macros: named texts that "$NAME$" stands for inside configured paths.
//
// Names compare case-insensitively. "ALLUSERS", when no one registered it, is the shared data
// folder (baselib getSharedDataDir). In substCFGMacroValues "$NAME$" becomes the macro's value
// and "$$" one "$"; a "$" with no closing "$" stays as it is. An unknown name is left as written
// and the status is kLyXUnknownMacro; with expandNested, values are expanded again (macros in
// macros), and a cycle stops with kLyXMacroLoop, its text left as written. The registry is safe
// to use from several threads.
#pragma once

#include <baselib/result.h>
#include <baselib/types.h>

// kLyXBadMacroName for an empty name or one holding '$'; a second call replaces the value.
TResult registerCFGMacro(const TCString& name, const TCString& value);
// The value, empty when the macro is not set (isCFGMacroSet tells the two apart).
TCString getCFGMacroValue(const TCString& name);
bool isCFGMacroSet(const TCString& name);
void unregisterCFGMacro(const TCString& name);

TCString substCFGMacroValues(const TCString& text, bool expandNested = true,
                             TResult* status = nullptr);
