// Result codes: 0 success, 0x80000000..0xBFFFFFFF warnings (still success), 0xC0000000 and up
// errors. Bits 16..29 carry the facility, the low 16 bits number the condition.
#pragma once

#include <cstdint>

using TResult = std::uint32_t;

constexpr TResult kResultOk = 0;

constexpr bool isErrorCode(TResult code) {
    return code > 0xBFFFFFFFu;
}
constexpr bool isWarningCode(TResult code) {
    return code >= 0x80000000u && code <= 0xBFFFFFFFu;
}
constexpr bool isSuccessCode(TResult code) {
    return !isErrorCode(code);
}

// The facility of a code, as registered with BLIB_AddFacilityMessages (0x500000, 0x800000, ...).
constexpr std::uint32_t facilityOf(TResult code) {
    return code & 0x3FFF0000u;
}

constexpr TResult makeErrorCode(std::uint32_t facility, std::uint32_t condition) {
    return 0xC0000000u | (facility & 0x3FFF0000u) | (condition & 0xFFFFu);
}
constexpr TResult makeWarningCode(std::uint32_t facility, std::uint32_t condition) {
    return 0x80000000u | (facility & 0x3FFF0000u) | (condition & 0xFFFFu);
}

// baselib's own facility ("BLIB") and codes; their texts are registered by baselib itself.
constexpr std::uint32_t kBaselibFacility = 0x00300000u;
constexpr TResult kErrInvalidArgument = makeErrorCode(kBaselibFacility, 1);
constexpr TResult kErrUnknownLanguage = makeErrorCode(kBaselibFacility, 2);
constexpr TResult kErrFileNotFound = makeErrorCode(kBaselibFacility, 3);
constexpr TResult kErrFileRead = makeErrorCode(kBaselibFacility, 4);
constexpr TResult kErrFileWrite = makeErrorCode(kBaselibFacility, 5);
constexpr TResult kErrBadFormat = makeErrorCode(kBaselibFacility, 6);
constexpr TResult kErrTimeout = makeErrorCode(kBaselibFacility, 7);
