// Texts of result codes by facility, and the message boxes of the libraries.
//
// Libraries never open a window: every box goes to the function installed with
// qmrSetShowMessageFunc (the program's message window), or to standard error when none is.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "baselib/result.h"
#include "baselib/types.h"

// Text of a code of one facility (already translated).
using TFacilityTextFunc = std::function<TCString(TResult code)>;

// One entry of a facility's table of texts: a code (or number) and its Russian text, marked for
// the catalogs.
struct TCodeText {
    std::uint32_t code;
    const char* text;
};
// The translated text of code in table; of fallback when the table has none (empty without one).
TCString codeTextOf(std::span<const TCodeText> table, std::uint32_t code,
                    const char* fallback = nullptr);

// Registers (or replaces) the text function of a facility (0x500000, 0x900000, ...; the facility
// bits of a code), with its short name ("SRV", "CA", "jCMP", "PST") and its caption (Russian,
// translated when asked for). kErrInvalidArgument without a function or with facility bits
// outside 0x3FFF0000.
TResult BLIB_AddFacilityMessages(std::uint32_t facility, TFacilityTextFunc textFunc,
                                 const char* shortName, const char* caption);
// Forgets a facility (for tests and for libraries that unload).
void BLIB_RemoveFacilityMessages(std::uint32_t facility);

// The text of a code: from its facility's function; "Успешно" for 0; a generic text with the code
// in hexadecimal for a facility nobody registered.
TCString BLIB_GetTextMessage(TResult code);
// The catalogue text of a code; the same text as BLIB_GetTextMessage.
TCString qmrMessageByCode(TResult code);
// The translated caption of the facility of a code (or of a facility value); empty when unknown.
TCString BLIB_GetFacilityCaption(TResult codeOrFacility);
// The short name of the facility of a code; empty when unknown.
TCString BLIB_GetFacilityShortName(TResult codeOrFacility);

// Shows one box: its text, non-zero for an error box, and the extra value given at installation.
using TShowMessageFunc = void (*)(const char* text, int isError, std::uintptr_t extra);

// Installs the box function (null: standard error) and the extra value passed to it; returns the
// function installed before.
TShowMessageFunc qmrSetShowMessageFunc(TShowMessageFunc func, std::uintptr_t extra = 0);

// A box with the formatted text; an error box. The code is remembered with the text
// (BLIB_lastMessageCode).
void qmrShowErrorMessage(TResult code, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// A box with a code's text under a caption formatted from format and arguments:
// "<caption>\n<text of code>". owner is the window the box belongs to (0: none); isError non-zero
// makes it an error box (1 in most calls). A code of -1 (0xFFFFFFFF) has no text of its own: the
// caption alone is shown.
void qmrShowErrorLibMessage(const void* owner, TResult code, int isError, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void BLIB_ShowErrorMessage(const void* owner, TResult code, int isError, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The text of the last message of this thread: the last box shown, or what a library recorded
// with BLIB_SetLastMessage (for example why a configuration could not be loaded).
TCString BLIB_lastMesage();
// The code of the last box of this thread (0 after BLIB_SetLastMessage).
TResult BLIB_lastMessageCode();
void BLIB_SetLastMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
