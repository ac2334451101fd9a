// The daemon's thread entries run their work through here: an exception (std::bad_alloc from a
// string, a vector or a thread, say) ends that work with a log line instead of the process, so
// every other connection, and every other application's worker, goes on.
#pragma once

#include <exception>
#include <new>

#include "log.h"

namespace hsmproxyd {

template <typename Work>
void runGuarded(const char* what, Work&& work) noexcept {
    try {
        work();
    } catch (const std::bad_alloc&) {
        logMessage(LogLevel::error, "%s ended: out of memory", what);
    } catch (const std::exception& failure) {
        logMessage(LogLevel::error, "%s ended: %s", what, failure.what());
    } catch (...) {
        logMessage(LogLevel::error, "%s ended: unknown exception", what);
    }
}

}  // namespace hsmproxyd
