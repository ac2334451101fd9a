#include <atomic>
#include <mutex>

#include "baselib/files.h"
#include "baselib/translation.h"
#include "dialogs/containerprompt.h"
#include "dialogs/deviceoptions.h"
#include "dialogs/keydevices.h"
#include "dialogs/pkiapidevices.h"
#include "dialogs/quickfill.h"

namespace {

std::atomic<std::uint32_t> deviceOptionMask{0};

std::mutex settingsLock;
TCQuickFillPasswords quickFill;
std::shared_ptr<TCKeyDevices> devices;
TCHsmTokenChooser tokenChooser;

}  // namespace

void setDeviceOptions(std::uint32_t mask) {
    deviceOptionMask = mask;
}

std::uint32_t deviceOptions() {
    return deviceOptionMask.load();
}

bool hasDeviceOptions(std::uint32_t mask) {
    return (deviceOptionMask.load() & mask) == mask;
}

void setQuickFillPasswords(const TCQuickFillPasswords& passwords) {
    std::lock_guard lock(settingsLock);
    quickFill = passwords;
}

TCQuickFillPasswords quickFillPasswords() {
    std::lock_guard lock(settingsLock);
    return quickFill;
}

std::shared_ptr<TCKeyDevices> keyDevices() {
    std::lock_guard lock(settingsLock);
    if (!devices) {
        devices = makePkiApiKeyDevices();
    }
    return devices;
}

void setKeyDevices(std::shared_ptr<TCKeyDevices> layer) {
    std::lock_guard lock(settingsLock);
    devices = std::move(layer);
}

std::vector<TCDeviceType> TCFileKeyDevices::supportedDevices() {
    return {{TR_NOOP("Файловый контейнер"), kFileContainerType}};
}

TResult TCFileKeyDevices::fileExistsEx(const TCString& path, const char*, int) {
    return fileExists(path) ? kKeysPresent : kKeysAbsent;
}

void setHsmTokenChooser(TCHsmTokenChooser chooser) {
    std::lock_guard lock(settingsLock);
    tokenChooser = std::move(chooser);
}

TCHsmTokenChooser hsmTokenChooser() {
    std::lock_guard lock(settingsLock);
    return tokenChooser;
}
