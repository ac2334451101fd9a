#include "framework/loggrabber.h"

#include <mutex>

namespace {

// The active grabber and the grabbed lines. Lines arrive with the library's log lock held, so
// this mutex is never held while the log output is changed (that takes the log lock too).
std::mutex activeMutex;
std::atomic<TCLogGrabber*> activeGrabber{nullptr};

}  // namespace

TCLogGrabber::TCLogGrabber() : outer_(activeGrabber.exchange(this)) {
    previous_ = csSetZQ_HLogOutFunc(&TCLogGrabber::grabLine);
}

TCLogGrabber::~TCLogGrabber() {
    csSetZQ_HLogOutFunc(previous_);
    std::lock_guard lock(activeMutex);
    lines_.clear();
    activeGrabber = outer_;
}

TCStringList TCLogGrabber::lines() const {
    std::lock_guard lock(activeMutex);
    return lines_;
}

void TCLogGrabber::grabLine(TResult code, const char* text) {
    TLogOutFunc previous = nullptr;
    {
        std::lock_guard lock(activeMutex);
        TCLogGrabber* grabber = activeGrabber;
        if (grabber == nullptr) {
            return;
        }
        grabber->lines_.add(text != nullptr ? text : "", static_cast<std::intptr_t>(code));
        previous = grabber->previous_;
    }
    if (previous != nullptr && previous != &TCLogGrabber::grabLine) {
        previous(code, text);
    }
}
