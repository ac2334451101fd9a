// The process-wide device-option mask of the key-container prompt.
#pragma once

#include <cstdint>

// The HSM-token type is offered when an existing container is opened.
constexpr std::uint32_t kDevOptHsmRead = 8;
// The HSM-token type is offered when a container is to be written.
constexpr std::uint32_t kDevOptHsmWrite = 16;
// "..." on an HSM path opens the HSM token list instead of the device list.
constexpr std::uint32_t kDevOptHsmTokenList = 32;

void setDeviceOptions(std::uint32_t mask);
std::uint32_t deviceOptions();
// True when every bit of mask is set.
bool hasDeviceOptions(std::uint32_t mask);
