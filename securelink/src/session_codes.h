// The login-family codes as the client sends them (with the logged flag).
#pragma once

#include <cstdint>

#include "securelink/querycodes.h"

constexpr std::uint32_t kLoginQueryCode = cmLogin | kQueryFlagLogged;                // 0x1010010
constexpr std::uint32_t kAuthRequestQueryCode = cmAuthRequest | kQueryFlagLogged;    // 0x1010011
constexpr std::uint32_t kAuthResponceQueryCode = cmAuthResponce | kQueryFlagLogged;  // 0x1010012
constexpr std::uint32_t kLogoutQueryCode = cmLogout | kQueryFlagLogged;              // 0x1010013
