// The library's debug trace: baselib's trace output under the sockets mask.
#pragma once

#include <cstdint>

#include <baselib/logging.h>

constexpr std::uint32_t kSecurelinkTraceMask = 0x40000000u;

#define SL_TRACE(...) csOutDbgText(kSecurelinkTraceMask, __VA_ARGS__)
