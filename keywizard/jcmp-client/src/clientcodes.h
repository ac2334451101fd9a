// Codes of the jCMP facility the command line itself reports, and the message of a result.
#pragma once

#include "baselib/result.h"
#include "baselib/types.h"

class TCjCMPClient;

constexpr TResult kJcmpFileLoadError = 0xC0C0032Bu;
constexpr TResult kJcmpFileSaveError = 0xC0C0032Cu;
constexpr TResult kJcmpCancelled = 0xC0C0032Du;

// The client's message when code is its last result and it has one, else the code's text.
TCString resultMessage(const TCjCMPClient& client, TResult code);

// 0 for a success code, 1 for an error.
inline int exitStatusOf(TResult code) {
    return isErrorCode(code) ? 1 : 0;
}
