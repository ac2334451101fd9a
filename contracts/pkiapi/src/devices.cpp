/*
 * Maps container paths to device types and tokens, and lists, probes and cleans the containers
 * behind them. A path that starts with a device code and a colon names a token by the rest of its
 * text; any other path is a file. Token lookups open the storage of the matching media type, read
 * its slot directory and search it by token name. The slots of the last device list stay in a
 * shared store under a mutex, because the list entries carry their addresses.
 */
#include "pkiapi/devices.h"
#include "devicepaths.h"
#include "pkiapi/codes.h"
#include "tokenstorage.h"

#include <tokenstore/tokenstore.h>

#include <baselib/files.h>
#include <baselib/translation.h>

#include <deque>
#include <mutex>

namespace {

struct DeviceType {
    int code;
    const char* name;
};

constexpr DeviceType kDeviceTypes[] = {
    {kLyXDeviceFile, TR_NOOP("Файловый контейнер")},
    {kLyXDeviceToken, TR_NOOP("Токен PKCS#11")},
    {kLyXDeviceHSM, TR_NOOP("HSM-токен")},
};

// The slots of the last device list, which the list's entries point at.
std::mutex listedSlotsMutex;
// A deque leaves its elements where they are on push_back; a vector could move them and break the
// addresses already put in the list.
std::deque<TCP11Slot> listedSlots;

}  // namespace

namespace pkiapi {

int mediaTypeOf(int deviceType) {
    switch (deviceType) {
        case kLyXDeviceHSM:
            return kP11MediaHSM;
        case kLyXDeviceToken:
            return kLyXMediaToken;
        default:
            return -1;
    }
}

TResult findDeviceSlot(const TCString& path, TCP11Slot& slot) {
    int media = mediaTypeOf(LyX_GetContainerType(path));
    if (media < 0) {
        return kLyXUnknownDevice;
    }
    std::shared_ptr<TCP11TokenStorage> storage;
    if (TResult code = TCP11TokenStorage::open(media, storage); isErrorCode(code)) {
        return code;
    }
    TCP11Slots slots;
    if (TResult code = storage->directory(slots); isErrorCode(code)) {
        return code;
    }
    TCP11Slot* found = slots.findByTokenName(deviceTokenName(path));
    if (found == nullptr) {
        return kP11TokenNotFound;
    }
    // The slot is copied out because the found pointer refers into the local directory, which ends
    // with this call.
    slot = *found;
    return 0;
}

}  // namespace pkiapi

TResult initP11Lib() {
    registerPkiApiMessages();
    TResult firstFailure = 0;
    for (const DeviceType& type : kDeviceTypes) {
        const int media = pkiapi::mediaTypeOf(type.code);
        // A type without a module is no error: its containers report that when opened.
        if (media < 0 || getP11ModulePath(media).empty()) {
            continue;
        }
        std::shared_ptr<TCP11TokenStorage> storage;
        // A failing type does not stop the others; the code of the first failure is returned once
        // all have been tried.
        if (TResult code = TCP11TokenStorage::open(media, storage);
            isErrorCode(code) && firstFailure == 0) {
            firstFailure = code;
        }
    }
    return firstFailure;
}

void doneP11Lib() {
    {
        // The inner scope frees the mutex before the storages are closed. Slot addresses in device
        // lists handed out earlier are invalid from here on.
        std::lock_guard lock(listedSlotsMutex);
        listedSlots.clear();
    }
    TCP11TokenStorage::closeAll();
}

int LyX_GetSupportedDevices(TCStringList& list, bool withFiles) {
    list.clear();
    for (const DeviceType& type : kDeviceTypes) {
        if (withFiles || type.code != kLyXDeviceFile) {
            list.add(type.name, type.code);
        }
    }
    return static_cast<int>(list.count());
}

int LyX_GetContainerType(const TCString& path) {
    // The length test comes first so that path[1] exists. A path with a drive letter remains a
    // file unless that letter equals a device code.
    if (path.size() >= 2 && path[1] == ':') {
        for (const DeviceType& type : kDeviceTypes) {
            if (type.code != kLyXDeviceFile && path[0] == type.code) {
                return type.code;
            }
        }
    }
    return kLyXDeviceFile;
}

int LyX_IsFileContainer(const TCString& path) {
    return LyX_GetContainerType(path) == kLyXDeviceFile ? 1 : 0;
}

TCString deviceTokenName(const TCString& path) {
    // Dropping two characters removes the device code and the colon.
    return LyX_IsFileContainer(path) ? TCString() : path.substr(2);
}

int LyX_GetDevicesList(const TCString& path, TCStringList& list, int) {
    list.clear();
    const int type = LyX_GetContainerType(path);
    const int media = pkiapi::mediaTypeOf(type);
    if (media < 0) {
        return 0;
    }
    std::shared_ptr<TCP11TokenStorage> storage;
    TCP11Slots slots;
    // A failure here looks to the caller like a device type without tokens, and the slots of the
    // previous list stay valid.
    if (isErrorCode(TCP11TokenStorage::open(media, storage)) ||
        isErrorCode(storage->directory(slots))) {
        return 0;
    }
    std::lock_guard lock(listedSlotsMutex);
    // From this point the addresses in the previously returned list are dead.
    listedSlots.clear();
    for (const TCP11Slot& slot : slots) {
        listedSlots.push_back(slot);
        // The entry's text is itself a device path that LyX_GetContainerType and deviceTokenName
        // can take apart again; its data is the slot's address.
        list.add(TCString(1, static_cast<char>(type)) + ":" + slot.getTokenName(),
                 reinterpret_cast<std::intptr_t>(&listedSlots.back()));
    }
    return static_cast<int>(list.count());
}

TResult LyX_FileExistsEx(const TCString& path, const char*, unsigned) {
    if (LyX_IsFileContainer(path)) {
        return fileExists(path) ? 0 : kLyXNoKeys;
    }
    TCP11Slot slot;
    if (TResult code = pkiapi::findDeviceSlot(path, slot); isErrorCode(code)) {
        return code;
    }
    TCString keyText;
    TResult code = isTokenEmpty(slot.getTokenName(), keyText);
    // The question is turned round here: a token that has keys is the success case, and a plain 0
    // from isTokenEmpty means there is nothing to find.
    if (code == kP11TokenHasKeys) {
        return 0;
    }
    return code == 0 ? kLyXNoKeys : code;
}

TResult LyX_CleanStorage(const TCString& path, const char* password) {
    if (LyX_IsFileContainer(path)) {
        // A file that is already gone counts as cleaned; the error is kept for one that still
        // exists after the failed removal.
        return std::remove(path.c_str()) == 0 || !fileExists(path) ? 0 : kLyXFileWrite;
    }
    return pkiapi::cleanTokenContainer(path, password ? password : "");
}

void LyX_SetDevPogress(TP11ProgressTextFunc onText, TP11ProgressEndFunc onEnd, void* userData) {
    setP11ProgressHook(onText, onEnd, userData);
}
