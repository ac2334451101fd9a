// Version numbers of the suite's files. This platform has no version resource: a binary carries
// its version as a marked text, "@(#)pkisuite-version MAJOR.MINOR.PATCH.BUILD" (the what(1)
// convention). Every binary built from a source that includes this header carries the mark.
#pragma once

#include <pki_version.h>

#include <cstdint>
#include <string_view>

#include "baselib/types.h"

#define BASELIB_STRINGIFY_(x) #x
#define BASELIB_STRINGIFY(x) BASELIB_STRINGIFY_(x)

// Kept in the binary even though nothing reads it in-process: getFileVerInfo finds it there.
[[gnu::used]] inline constexpr char kPkiVersionMark[] =
    "@(#)pkisuite-version " PKI_VERSION_STRING "." BASELIB_STRINGIFY(PKI_VERSION_BUILD);

struct TCFileVerInfo {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t patch = 0;
    std::uint16_t build = 0;

    TCString text() const;  // "1.2.3.4"
    bool operator==(const TCFileVerInfo&) const = default;
};

// The first version mark in the file; false for a missing file, one that is not a regular file
// (a folder, FIFO or device) or one without a mark.
bool getFileVerInfo(std::string_view path, TCFileVerInfo& info);
// The version this library was built with (the one its mark carries).
TCFileVerInfo ownVersionInfo();
