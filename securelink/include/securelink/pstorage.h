// The exported functions of the protected storage client. A handle is for one thread at a time:
// pstCreateClient (or pstCreateClientEx), container functions, pstDestroyClient. A handle of 0
// gives kPstBadHandle, any other handle that is not live kLyXBadHandle (0xC080001D).
#pragma once

#include <cstdint>

#include "securelink/securelink_export.h"

extern "C" {

// 0 when the service runs (its run mutex, named by the run-server name, is held), else
// kPstNotRunning.
SECURELINK_EXPORT std::uint32_t checkPStorageRunning();
// Connects a new client to 127.0.0.1 at the port ("835" when 0) with the storage client
// identity; *handle is null unless it succeeds (a failed call leaves no client behind).
SECURELINK_EXPORT std::uint32_t pstCreateClientEx(void** handle, unsigned userLow,
                                                  unsigned userHigh, const char* clientName,
                                                  unsigned port);
SECURELINK_EXPORT std::uint32_t pstCreateClient(void** handle, unsigned userLow,
                                                unsigned short userHigh, const char* clientName,
                                                unsigned port);
// Logs out, closes and destroys the client: 0, or the bad handle's code.
SECURELINK_EXPORT std::uint32_t pstDestroyClient(void* handle);
SECURELINK_EXPORT std::uint32_t pstCreateContainer(void* handle, const char* name,
                                                   std::uint64_t first, std::uint64_t second);
SECURELINK_EXPORT std::uint32_t pstExistsContainer(void* handle, const char* name);
// *size: the capacity of out in, the data's length out (also with kPstNoMemory).
SECURELINK_EXPORT std::uint32_t pstGetContainerData(void* handle, const char* name, void* out,
                                                    unsigned* size);
SECURELINK_EXPORT std::uint32_t pstGetContainerDataSize(void* handle, const char* name,
                                                        unsigned* size);
SECURELINK_EXPORT std::uint32_t pstSetContainerData(void* handle, const char* name,
                                                    const void* data, unsigned n);
SECURELINK_EXPORT std::uint32_t pstDeleteContainer(void* handle, const char* name);
// The translated text of any registered code; valid on this thread until its next call.
SECURELINK_EXPORT const char* pstGetErrorText(int code);
}
