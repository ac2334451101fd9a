// The exported functions of the CA administration client. Order: CAS_CreateClient, CAS_LoadCtx,
// CAS_Connect (or CAS_ConnectEx), queries, CAS_Disconnect, CAS_DestroyClient; a handle is for
// one thread at a time. Every function taking a handle returns kLyXBadHandle (0xC080001D) for a
// handle that is not live (0 included).
#pragma once

#include <cstdint>

#include "securelink/casadmclient.h"
#include "securelink/securelink_export.h"

extern "C" {

// A client for the decimal port ("831" when 0) with those login options (0x10 skips the check
// of the server's signature); *handle is null first.
SECURELINK_EXPORT std::uint32_t CAS_CreateClient(void** handle, unsigned loginOptions,
                                                 unsigned port);
SECURELINK_EXPORT std::uint32_t CAS_DestroyClient(void* handle);
SECURELINK_EXPORT std::uint32_t CAS_LoadCtx(void* handle, const char* path, const char* password);
SECURELINK_EXPORT std::uint32_t CAS_Connect(void* handle, const char* address);
SECURELINK_EXPORT std::uint32_t CAS_ConnectEx(void* handle, const char* address, bool useDefault);
SECURELINK_EXPORT std::uint32_t CAS_Disconnect(void* handle);
SECURELINK_EXPORT std::uint32_t CAS_PingServer(void* handle, unsigned* milliseconds);
SECURELINK_EXPORT std::uint32_t CAS_TestServerConnections(void* handle, unsigned what,
                                                          TCTestConnectionsResult* result);
SECURELINK_EXPORT std::uint32_t CAS_GetServerStat(void* handle, TLyXServerStatus* server,
                                                  TLyXLDAPStatus* directory, TLyXMailStatus* mail);
// At most size - 1 characters of the page and a terminator (nothing when size is 0).
SECURELINK_EXPORT std::uint32_t CAS_GetServerStatHTML(void* handle, char* buffer, unsigned size);
SECURELINK_EXPORT std::uint32_t CAS_PutLogMessage(void* handle, unsigned code, const char* text,
                                                  std::uint64_t time);
SECURELINK_EXPORT std::uint32_t CAS_GetServerLogMessages(void* handle, TCasLogCallback callback,
                                                         void* context);
SECURELINK_EXPORT std::uint32_t CAS_GetServerSoonExpiredKeys(void* handle,
                                                             TCasObjectCallback callback,
                                                             void* context, int days);
SECURELINK_EXPORT std::uint32_t CAS_ChangeCtxKeys(void* handle);
SECURELINK_EXPORT std::uint32_t CAS_NeedChangeCtxKeys(void* handle, int checkAll);
// Handle 0: the library's text of the code; a bad handle: "Неверный дескриптор клиента"; else
// the server's text. Valid until the next call with that handle.
SECURELINK_EXPORT const char* CAS_GetTextByCode(int code, void* handle);
}
