// The exported functions of the protected storage client. Every entry point catches everything:
// no exception crosses the C interface.
#include <memory>
#include <string>

#include <pkicore/lyxcodes.h>

#include <baselib/messages.h>

#include "handle_registry.h"
#include "securelink/pstorage.h"
#include "securelink/pstorageclient.h"
#include "securelink/runserver.h"

namespace {

constexpr std::uint32_t kPStorageHandleMask = 0x5A3C0000u;

THandleRegistry<TCAPIProtStorageClient>& registry() {
    static THandleRegistry<TCAPIProtStorageClient> instance(kPStorageHandleMask);
    return instance;
}

// The live client of a handle, or null with the code for the handle in result.
std::shared_ptr<TCAPIProtStorageClient> clientOf(void* handle, TResult& result) {
    if (handle == nullptr) {
        result = kPstBadHandle;
        return nullptr;
    }
    const std::uint32_t value = THandleRegistry<TCAPIProtStorageClient>::valueOf(handle);
    std::shared_ptr<TCAPIProtStorageClient> client = registry().find(value);
    if (client == nullptr || !client->isValidHandle(value)) {
        result = kLyXBadHandle;
        return nullptr;
    }
    result = kResultOk;
    return client;
}

template <class Operation>
std::uint32_t withClient(void* handle, Operation operation) {
    try {
        TResult result = kResultOk;
        const std::shared_ptr<TCAPIProtStorageClient> client = clientOf(handle, result);
        return client != nullptr ? operation(*client) : result;
    } catch (...) {
        return kPstNoMemory;
    }
}

}  // namespace

extern "C" {

std::uint32_t checkPStorageRunning() {
    try {
        return isServerRun(getRunServerName().c_str()) ? kResultOk : kPstNotRunning;
    } catch (...) {
        return kPstNotRunning;
    }
}

std::uint32_t pstCreateClientEx(void** handle, unsigned userLow, unsigned userHigh,
                                const char* clientName, unsigned port) {
    if (handle == nullptr) {
        return kPstBadParameter;
    }
    *handle = nullptr;
    try {
        if (const TResult running = checkPStorageRunning(); isErrorCode(running)) {
            return running;
        }
        const std::string service = port != 0 ? std::to_string(port) : kPstDefaultService;
        auto client = std::make_shared<TCAPIProtStorageClient>(service.c_str());
        client->setupLoginPars(clientName, userLow, userHigh, 0);
        const TResult connected = client->connect(0, "127.0.0.1");
        if (isErrorCode(connected)) {
            return connected;
        }
        const std::uint32_t value = registry().add(client);
        client->setHandleValue(value);
        *handle = THandleRegistry<TCAPIProtStorageClient>::handleOf(value);
        return connected;
    } catch (...) {
        return kPstNoMemory;
    }
}

std::uint32_t pstCreateClient(void** handle, unsigned userLow, unsigned short userHigh,
                              const char* clientName, unsigned port) {
    return pstCreateClientEx(handle, userLow, userHigh, clientName, port);
}

std::uint32_t pstDestroyClient(void* handle) {
    // The client logs out and ends when the last call still using it returns.
    return withClient(handle, [](TCAPIProtStorageClient& client) -> std::uint32_t {
        return registry().take(client.handleValue()) != nullptr ? kResultOk : kLyXBadHandle;
    });
}

std::uint32_t pstCreateContainer(void* handle, const char* name, std::uint64_t first,
                                 std::uint64_t second) {
    return withClient(handle, [&](TCAPIProtStorageClient& client) {
        return client.createContainer(name, first, second);
    });
}

std::uint32_t pstExistsContainer(void* handle, const char* name) {
    return withClient(
        handle, [&](TCAPIProtStorageClient& client) { return client.checkExistsContainer(name); });
}

std::uint32_t pstGetContainerData(void* handle, const char* name, void* out, unsigned* size) {
    return withClient(handle, [&](TCAPIProtStorageClient& client) {
        return size != nullptr ? client.getContainerData(name, out, *size) : kPstBadParameter;
    });
}

std::uint32_t pstGetContainerDataSize(void* handle, const char* name, unsigned* size) {
    return withClient(handle, [&](TCAPIProtStorageClient& client) {
        return size != nullptr ? client.getContainerDataSize(name, *size) : kPstBadParameter;
    });
}

std::uint32_t pstSetContainerData(void* handle, const char* name, const void* data, unsigned n) {
    return withClient(handle, [&](TCAPIProtStorageClient& client) {
        return client.setContainerData(name, data, n);
    });
}

std::uint32_t pstDeleteContainer(void* handle, const char* name) {
    return withClient(handle,
                      [&](TCAPIProtStorageClient& client) { return client.deleteContainer(name); });
}

const char* pstGetErrorText(int code) {
    thread_local TCString text;
    try {
        text = BLIB_GetTextMessage(static_cast<TResult>(code));
    } catch (...) {
        text.clear();
    }
    return text.c_str();
}
}
