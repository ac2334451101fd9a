// The process's token storages, one per media type.
#include "tokenstore/p11storage.h"

#include <mutex>

#include "tokenstore/codes.h"

namespace {

struct StorageRegistry {
    std::mutex mutex;
    std::map<int, std::shared_ptr<TCP11TokenStorage>> storages;
};

StorageRegistry& registry() {
    // Never destroyed: a module must not be finalised from the exit handlers, where its own
    // statics may be gone already (SoftHSM2 crashes there). doneP11Lib closes them in time.
    static StorageRegistry* const instance = new StorageRegistry;
    return *instance;
}

}  // namespace

TResult TCP11TokenStorage::open(int mediaType, std::shared_ptr<TCP11TokenStorage>& storage) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.storages.find(mediaType); it != r.storages.end()) {
        storage = it->second;
        return kResultOk;
    }
    auto library = std::make_shared<TCP11Lib>(mediaType);
    if (const TResult status = library->loadConfigured(); isErrorCode(status)) {
        return status;
    }
    storage = std::make_shared<TCP11TokenStorage>(std::move(library));
    r.storages.emplace(mediaType, storage);
    return kResultOk;
}

void TCP11TokenStorage::closeAll() {
    std::map<int, std::shared_ptr<TCP11TokenStorage>> released;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        released.swap(r.storages);
    }
    // Modules unload here (outside the lock) unless slots or tokens still hold them.
}

TResult TCP11TokenStorage::directory(TCP11Slots& slots, bool listUninitialised) const {
    return slots.load(library_, listUninitialised);
}

TCP11ActiveToken::TCP11ActiveToken(int mediaType)
    : storage_(), status_(TCP11TokenStorage::open(mediaType, storage_)) {}

TResult TCP11ActiveToken::setOption(int option, int value) {
    if (option != kP11OptionListUninitialised) {
        return kP11BadArgument;
    }
    options_[option] = value;
    return kResultOk;
}

int TCP11ActiveToken::option(int option) const {
    auto it = options_.find(option);
    return it == options_.end() ? 0 : it->second;
}

TResult TCP11ActiveToken::directory(TCP11Slots& slots) const {
    if (!storage_) {
        return isErrorCode(status_) ? status_ : kP11LibraryNotReady;
    }
    return storage_->directory(slots, option(kP11OptionListUninitialised) != 0);
}
