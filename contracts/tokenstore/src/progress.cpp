// The process's progress hook of token work.
#include "tokenstore/progress.h"

#include <mutex>

#include "baselib/translation.h"

namespace {

struct ProgressHook {
    std::mutex mutex;
    TP11ProgressTextFunc onText = nullptr;
    TP11ProgressEndFunc onEnd = nullptr;
    void* userData = nullptr;
};

ProgressHook& hook() {
    static ProgressHook instance;  // function-local static: initialised once, thread-safe
    return instance;
}

// Scopes open on this thread: the end call belongs to the outermost one.
thread_local int openScopes = 0;

}  // namespace

void setP11ProgressHook(TP11ProgressTextFunc onText, TP11ProgressEndFunc onEnd, void* userData) {
    auto& h = hook();
    std::lock_guard lock(h.mutex);
    h.onText = onText;
    h.onEnd = onEnd;
    h.userData = userData;
}

TCP11ProgressScope::TCP11ProgressScope(const char* russianText) {
    ++openScopes;
    TP11ProgressTextFunc onText;
    void* userData;
    {
        auto& h = hook();
        std::lock_guard lock(h.mutex);
        onText = h.onText;
        userData = h.userData;
    }
    if (onText != nullptr) {
        onText(vdnTranslateString(russianText), userData);
    }
}

TCP11ProgressScope::~TCP11ProgressScope() {
    if (--openScopes > 0) {
        return;
    }
    TP11ProgressEndFunc onEnd;
    void* userData;
    {
        auto& h = hook();
        std::lock_guard lock(h.mutex);
        onEnd = h.onEnd;
        userData = h.userData;
    }
    if (onEnd != nullptr) {
        onEnd(userData);
    }
}
