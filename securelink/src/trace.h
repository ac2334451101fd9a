// The library's debug trace: baselib's trace output under the sockets mask. The arguments are
// evaluated only when the mask is on, so hot paths pay nothing for their traces.
#pragma once

#include <cstdint>

#include <baselib/logging.h>

constexpr std::uint32_t kSecurelinkTraceMask = 0x40000000u;

#define SL_TRACE(...)                                        \
    do {                                                     \
        if (csDbgMaskEnabled(kSecurelinkTraceMask)) {        \
            csOutDbgText(kSecurelinkTraceMask, __VA_ARGS__); \
        }                                                    \
    } while (false)
