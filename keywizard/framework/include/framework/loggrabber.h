// Captures the event-log lines written while it exists; the lines still reach the output that
// was installed before it.
#pragma once

#include <atomic>

#include "baselib/logging.h"
#include "baselib/types.h"

class TCLogGrabber {
  public:
    TCLogGrabber();
    ~TCLogGrabber();
    TCLogGrabber(const TCLogGrabber&) = delete;
    TCLogGrabber& operator=(const TCLogGrabber&) = delete;

    // The grabbed lines; each entry's object is the line's status code.
    TCStringList lines() const;

  private:
    static void grabLine(TResult code, const char* text);

    TCStringList lines_;
    std::atomic<TLogOutFunc> previous_{nullptr};
    TCLogGrabber* outer_ = nullptr;
};
