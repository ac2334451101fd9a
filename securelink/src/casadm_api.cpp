// The exported functions of the CA administration client. Every entry point catches everything:
// no exception crosses the C interface.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include <pkiapi/container.h>
#include <pkicore/lyxcodes.h>

#include <baselib/messages.h>
#include <baselib/translation.h>

#include "handle_registry.h"
#include "securelink/casadm.h"

namespace {

// Exposes the administration client to C callers through opaque handles. A handle carries a number
// that the registry maps to a shared client object. Most entry points pass a lambda to one helper,
// which finds the client, runs the operation and turns an unknown handle or an exception into a
// result code. A handle has to be created first, then given a container and a connection before
// requests to the server can succeed.
constexpr std::uint32_t kCasHandleMask = 0x3C5A0000u;

// The local static is built on the first call, and C++ guarantees that concurrent first calls
// build it once.
THandleRegistry<TCAPICAdmClient>& registry() {
    static THandleRegistry<TCAPICAdmClient> instance(kCasHandleMask);
    return instance;
}

// Two sides must agree before a client is handed out: the registry has to know the number, and the
// object itself has to carry the same number. Zero is rejected without a lookup.
std::shared_ptr<TCAPICAdmClient> clientOf(void* handle) {
    const std::uint32_t value = THandleRegistry<TCAPICAdmClient>::valueOf(handle);
    if (value == 0) {
        return nullptr;
    }
    std::shared_ptr<TCAPICAdmClient> client = registry().find(value);
    return client != nullptr && client->isValidHandle(value) ? client : nullptr;
}

template <class Operation>
std::uint32_t withClient(void* handle, Operation operation) {
    try {
        // This copy of the pointer keeps the client alive until the operation returns, even when
        // another thread destroys the handle in the meantime.
        const std::shared_ptr<TCAPICAdmClient> client = clientOf(handle);
        return client != nullptr ? operation(*client) : kLyXBadHandle;
    } catch (...) {
        return kSrvErrInternal;
    }
}

}  // namespace

extern "C" {

// The output is set to null before anything can fail, so a caller that gets an error code does not
// keep an old handle value.
std::uint32_t CAS_CreateClient(void** handle, unsigned loginOptions, unsigned port) {
    if (handle == nullptr) {
        return kLyXBadParameter;
    }
    *handle = nullptr;
    try {
        // Port 0 selects the default service; any other number is passed on as its decimal text,
        // 5000 as "5000".
        const std::string service = port != 0 ? std::to_string(port) : kCasDefaultService;
        auto client = std::make_shared<TCAPICAdmClient>(service.c_str());
        client->setLoginOptions(loginOptions);
        const std::uint32_t value = registry().add(client);
        // The number exists only once the registry has assigned it. isValidHandle compares against
        // it, so the handle would be refused if this step were left out.
        client->setHandleValue(value);
        *handle = THandleRegistry<TCAPICAdmClient>::handleOf(value);
        return kResultOk;
    } catch (...) {
        return kSrvErrInternal;
    }
}

std::uint32_t CAS_DestroyClient(void* handle) {
    // The client logs out and ends when the last call still using it returns.
    return withClient(handle, [](TCAPICAdmClient& client) -> std::uint32_t {
        // Only the registry's reference goes away here; withClient still holds its own, so the
        // client reference stays valid to the end of the lambda. Of two destroy calls running at
        // once, the one that finds the entry gone reports a bad handle.
        return registry().take(client.handleValue()) != nullptr ? kResultOk : kLyXBadHandle;
    });
}

std::uint32_t CAS_LoadCtx(void* handle, const char* path, const char* password) {
    return withClient(handle,
                      [&](TCAPICAdmClient& client) { return client.loadCtx(path, password); });
}

std::uint32_t CAS_Connect(void* handle, const char* address) {
    return withClient(handle, [&](TCAPICAdmClient& client) { return client.connect(0, address); });
}

std::uint32_t CAS_ConnectEx(void* handle, const char* address, bool useDefault) {
    return withClient(
        handle, [&](TCAPICAdmClient& client) { return client.connectTo(address, useDefault); });
}

std::uint32_t CAS_Disconnect(void* handle) {
    return withClient(handle, [](TCAPICAdmClient& client) { return client.disconnect(); });
}

std::uint32_t CAS_PingServer(void* handle, unsigned* milliseconds) {
    return withClient(handle, [&](TCAPICAdmClient& client) {
        unsigned elapsed = 0;
        const TResult result = client.pingServer(elapsed);
        // The output is touched only on success, and a caller interested solely in whether the
        // server answers may pass null.
        if (milliseconds != nullptr && !isErrorCode(result)) {
            *milliseconds = elapsed;
        }
        return result;
    });
}

std::uint32_t CAS_TestServerConnections(void* handle, unsigned what,
                                        TCTestConnectionsResult* result) {
    return withClient(handle, [&](TCAPICAdmClient& client) {
        return client.testServerConnections(what, result);
    });
}

std::uint32_t CAS_GetServerStat(void* handle, TLyXServerStatus* server, TLyXLDAPStatus* directory,
                                TLyXMailStatus* mail) {
    return withClient(handle, [&](TCAPICAdmClient& client) {
        return client.getServerStatistic(server, directory, mail);
    });
}

std::uint32_t CAS_GetServerStatHTML(void* handle, char* buffer, unsigned size) {
    return withClient(handle, [&](TCAPICAdmClient& client) {
        TCString html;
        const TResult result = client.getServerStatusHTML(html);
        // With a null buffer or size 0 the query still runs and its result is returned, but no
        // text is copied.
        if (!isErrorCode(result) && buffer != nullptr && size > 0) {
            // One byte is kept for the terminator: size 16 takes at most 15 bytes of text. The
            // result code does not tell that the text was cut.
            const std::size_t n = std::min<std::size_t>(html.size(), size - 1);
            std::memcpy(buffer, html.data(), n);
            buffer[n] = '\0';
        }
        return result;
    });
}

std::uint32_t CAS_PutLogMessage(void* handle, unsigned code, const char* text, std::uint64_t time) {
    return withClient(
        handle, [&](TCAPICAdmClient& client) { return client.putLogMessage(code, text, time); });
}

std::uint32_t CAS_GetServerLogMessages(void* handle, TCasLogCallback callback, void* context) {
    return withClient(handle, [&](TCAPICAdmClient& client) {
        return client.getServerLastLogMsg(callback, context);
    });
}

std::uint32_t CAS_GetServerSoonExpiredKeys(void* handle, TCasObjectCallback callback, void* context,
                                           int days) {
    return withClient(handle, [&](TCAPICAdmClient& client) {
        return client.getServerSoonExpiredKeys(callback, context, days);
    });
}

std::uint32_t CAS_ChangeCtxKeys(void* handle) {
    return withClient(handle, [](TCAPICAdmClient& client) { return client.changeSelfKeys(); });
}

std::uint32_t CAS_NeedChangeCtxKeys(void* handle, int checkAll) {
    return withClient(handle, [&](TCAPICAdmClient& client) -> std::uint32_t {
        // Two of the library's results are mapped to codes of this interface; every other result
        // passes through unchanged.
        const TResult result = LyX_NeedChangeCtxKeys(&client.ownCsp(), checkAll != 0);
        if (result == kLyXDueStartConfirmed) {
            return kCasKeysDueStartConfirmed;
        }
        if (result == kLyXDueSelfConfirmed) {
            return kCasKeysDueSelfConfirmed;
        }
        return result;
    });
}

// The returned pointer belongs to the library and must not be freed. Without a usable client the
// text sits in a per-thread buffer that the next such call on that thread overwrites. With a
// client it sits in that client's buffer, so it lasts until the next text request on the client or
// the end of the client. Copy it to keep it longer.
const char* CAS_GetTextByCode(int code, void* handle) {
    thread_local TCString libraryText;
    try {
        // A null handle asks for the library's own message and involves no server.
        if (handle == nullptr) {
            libraryText = BLIB_GetTextMessage(static_cast<TResult>(code));
            return libraryText.c_str();
        }
        const std::shared_ptr<TCAPICAdmClient> client = clientOf(handle);
        if (client == nullptr) {
            libraryText = vdnTranslateString("Неверный дескриптор клиента");
            return libraryText.c_str();
        }
        TCString& text = client->textBuffer();
        const TResult result = client->getTextByCode(code, text);
        // When the query fails, the buffer is refilled with a message holding the failure's code
        // in hex and its local description, so the caller still gets something to show.
        if (isErrorCode(result)) {
            text = tcs::format(vdnTranslateString("Получение данных от сервера. Ошибка 0х%X: %s!"),
                               result, BLIB_GetTextMessage(result).c_str());
        }
        return text.c_str();
    } catch (...) {
        // After an exception the caller receives an empty string, not null.
        libraryText.clear();
        return libraryText.c_str();
    }
}
}
