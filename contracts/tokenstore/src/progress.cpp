// The process's progress hook of token work.
#include "tokenstore/progress.h"

#include <mutex>

#include "baselib/translation.h"

namespace {

struct ProgressCallbacks {
    TP11ProgressTextFunc onText = nullptr;
    TP11ProgressEndFunc onEnd = nullptr;
    void* userData = nullptr;
};

struct ProgressHook {
    std::mutex mutex;
    ProgressCallbacks callbacks;
};

ProgressHook& hook() {
    static ProgressHook instance;  // function-local static: initialised once, thread-safe
    return instance;
}

// A copy taken under the lock, so that the callbacks run without it.
ProgressCallbacks currentCallbacks() {
    auto& h = hook();
    std::lock_guard lock(h.mutex);
    return h.callbacks;
}

// Scopes open on this thread: the end call belongs to the outermost one.
thread_local int openScopes = 0;

}  // namespace

void setP11ProgressHook(TP11ProgressTextFunc onText, TP11ProgressEndFunc onEnd, void* userData) {
    auto& h = hook();
    std::lock_guard lock(h.mutex);
    h.callbacks = {onText, onEnd, userData};
}

TCP11ProgressScope::TCP11ProgressScope(const char* russianText) {
    ++openScopes;
    const ProgressCallbacks callbacks = currentCallbacks();
    if (callbacks.onText != nullptr) {
        callbacks.onText(vdnTranslateString(russianText), callbacks.userData);
    }
}

TCP11ProgressScope::~TCP11ProgressScope() {
    if (--openScopes > 0) {
        return;
    }
    const ProgressCallbacks callbacks = currentCallbacks();
    if (callbacks.onEnd != nullptr) {
        callbacks.onEnd(callbacks.userData);
    }
}
