// The live objects behind the exported functions' opaque handles. A handle is looked up here and
// never turned into a pointer by a cast, so a stale or made-up handle touches no memory. A look-up
// shares the object, so that a call still using it keeps it alive while another thread destroys
// the handle: the object ends with the last call that holds it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

template <class T>
class THandleRegistry {
  public:
    // Handle values are a running number mixed with the mask: never 0, never reused while the
    // number has not wrapped.
    explicit THandleRegistry(std::uint32_t mask) : mask_(mask) {}

    // The object's new handle value.
    std::uint32_t add(std::shared_ptr<T> object) {
        const std::lock_guard lock(mutex_);
        std::uint32_t value = 0;
        do {
            value = ++counter_ ^ mask_;
        } while (value == 0 || objects_.contains(value));
        objects_.emplace(value, std::move(object));
        return value;
    }
    // Takes the object out, so that later look-ups miss it; null when it is out already (of two
    // threads destroying one handle, one gets it).
    std::shared_ptr<T> take(std::uint32_t value) {
        const std::lock_guard lock(mutex_);
        const auto it = objects_.find(value);
        if (it == objects_.end()) {
            return nullptr;
        }
        std::shared_ptr<T> object = std::move(it->second);
        objects_.erase(it);
        return object;
    }
    // The live object of that handle value, or null.
    std::shared_ptr<T> find(std::uint32_t value) const {
        const std::lock_guard lock(mutex_);
        const auto it = objects_.find(value);
        return it != objects_.end() ? it->second : nullptr;
    }

    static std::uint32_t valueOf(const void* handle) {
        const auto bits = reinterpret_cast<std::uintptr_t>(handle);
        return bits <= 0xFFFFFFFFu ? static_cast<std::uint32_t>(bits) : 0;
    }
    static void* handleOf(std::uint32_t value) {
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(value));
    }

  private:
    const std::uint32_t mask_;
    mutable std::mutex mutex_;
    std::uint32_t counter_ = 0;
    std::unordered_map<std::uint32_t, std::shared_ptr<T>> objects_;
};
