// What the protected storage client and its service share: the PST facility's codes, the query
// codes and the record of a new container.
#pragma once

#include <cstdint>

#include <baselib/result.h>

constexpr std::uint32_t kPstFacility = 0x00E00000u;

constexpr TResult kPstAccessDenied = 0xC0E00001u;
constexpr TResult kPstNoContainer = 0xC0E00002u;
constexpr TResult kPstNoMemory = 0xC0E00003u;  // the caller's buffer is too small
constexpr TResult kPstReadError = 0xC0E00004u;
constexpr TResult kPstWriteError = 0xC0E00005u;
constexpr TResult kPstBadHandle = 0xC0E00006u;
constexpr TResult kPstBadParameter = 0xC0E00007u;
constexpr TResult kPstNotRunning = 0xC0E00008u;

constexpr std::uint32_t cmPstExistsContainer = 0x20201u;
constexpr std::uint32_t cmPstCreateContainer = 0x20202u;
constexpr std::uint32_t cmPstSetContainerData = 0x20203u;
constexpr std::uint32_t cmPstGetContainerData = 0x20204u;
constexpr std::uint32_t cmPstGetContainerDataSize = 0x20205u;
constexpr std::uint32_t cmPstDeleteContainer = 0x20206u;
constexpr std::uint32_t cmPstListContainers = 0x20209u;
constexpr std::uint32_t cmPstDeleteAll = 0x2020Au;

// The default service of the protected storage (local computer only).
constexpr const char* kPstDefaultService = "835";

// A container name holds at most this many characters.
constexpr unsigned kPstMaxNameLength = 127;

#pragma pack(push, 1)
// The record of a new container, as it travels (little-endian). The two values are the storage
// server's; the client passes them through.
struct TCPSTContainerInfo {
    char name[kPstMaxNameLength + 1] = {};  // zero-terminated
    std::uint64_t first = 0;
    std::uint64_t second = 0;
};
#pragma pack(pop)
static_assert(sizeof(TCPSTContainerInfo) == 144);
