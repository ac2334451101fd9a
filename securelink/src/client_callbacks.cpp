// The process-wide callbacks of the extended clients: set by the application, read by every
// client's thread.
#include "client_callbacks.h"

#include <mutex>

#include "securelink/clientsession.h"

namespace {

// Keeps two function-and-parameter pairs under one mutex. A setter replaces its pair as a whole,
// and the calling side copies the pair under the lock and invokes the copy after unlocking, so a
// callback may call a setter without deadlock. A null function turns the call into a no-op.
struct Callback {
    TLyXClientEventFunc func = nullptr;
    void* param = nullptr;
};

std::mutex callbackLock;
Callback onTimeout;
Callback onResume;

void call(const Callback& callback, int code) {
    if (callback.func != nullptr) {
        callback.func(code, callback.param);
    }
}

Callback read(const Callback& callback) {
    std::lock_guard lock(callbackLock);
    return callback;
}

}  // namespace

void setOnLyXCilenTimeout(TLyXClientEventFunc callback, void* param) {
    std::lock_guard lock(callbackLock);
    onTimeout = {callback, param};
}

void setOnLyXCilenResume(TLyXClientEventFunc callback, void* param) {
    std::lock_guard lock(callbackLock);
    onResume = {callback, param};
}

void callOnLyXCilenResume(int code) {
    call(read(onResume), code);
}

void notifyLyXClientTimeout(int code) {
    call(read(onTimeout), code);
}
