// The event log, the debug trace and their replaceable outputs.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

#include "baselib/logging.h"

namespace {

// One lock covers all the settings and is held while an output runs. So lines of different threads
// come out one at a time, and a setter called from another thread waits until the output in
// progress has returned.
struct LogState {
    // Recursive: an output may itself write log lines.
    std::recursive_mutex lock;
    // Default path of a line: ZQ_HLogText, csDefaultZQ_HLogOut, toReceiver, then the receiver or,
    // while that is null, the system log.
    TLogOutFunc eventLogOut = csDefaultZQ_HLogOut;
    TLogOutFunc receiver = nullptr;
    TDisplayFunc display = nullptr;
    // No bits are set, so csOutDbgText and csLogFmtText print nothing until a mask is put in.
    std::uint32_t dbgMask = 0;
    std::vector<TDbgMaskDescriptor> descriptors;
};
// Made on first use, so that logging from other static initialisers is safe.
LogState& logState() {
    static LogState state;
    return state;
}

// Puts in a new value of one setting; returns the one it replaces.
template <typename T>
T exchangeSetting(T LogState::*setting, T value) {
    LogState& log = logState();
    std::lock_guard guard(log.lock);
    return std::exchange(log.*setting, value);
}

// When reached through ZQ_HLogText, this takes the lock a second time on the same thread, which
// the recursive mutex allows.
void toReceiver(TResult code, const char* text) {
    LogState& log = logState();
    std::lock_guard guard(log.lock);
    if (log.receiver != nullptr) {
        log.receiver(code, text);
    } else {
        csSyslogLogOut(code, text);
    }
}

}  // namespace

void ZQ_HLogText(TResult code, const char* text) {
    LogState& log = logState();
    std::lock_guard guard(log.lock);
    log.eventLogOut(code, text != nullptr ? text : "");
}

void ZQ_HLogFmtText(TResult code, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const TCString text = tcs::vformat(format, args);
    va_end(args);
    ZQ_HLogText(code, text.c_str());
}

void csDefaultZQ_HLogOut(TResult code, const char* text) {
    toReceiver(code, text);
}

TLogOutFunc csSetZQ_HLogOutFunc(TLogOutFunc func) {
    // Null puts the default back, so eventLogOut can be called without a check.
    return exchangeSetting(&LogState::eventLogOut, func != nullptr ? func : csDefaultZQ_HLogOut);
}

TLogOutFunc csSetLogOutFunc(TLogOutFunc func) {
    return exchangeSetting(&LogState::receiver, func);
}

TDisplayFunc csSetDisplayFunc(TDisplayFunc func) {
    return exchangeSetting(&LogState::display, func);
}

std::uint32_t csSetDbgOutMask(std::uint32_t mask) {
    return exchangeSetting(&LogState::dbgMask, mask);
}

std::uint32_t csGetDbgOutMask() {
    LogState& log = logState();
    std::lock_guard guard(log.lock);
    return log.dbgMask;
}

bool csDbgMaskEnabled(std::uint32_t mask) {
    // One common bit is enough: with 0x4 set, a mask of 0x6 passes and 0x3 does not. A mask of 0
    // never passes.
    return (csGetDbgOutMask() & mask) != 0;
}

void csOutDbgText(std::uint32_t mask, const char* format, ...) {
    // Tested before formatting, so a disabled trace costs no text building.
    if (!csDbgMaskEnabled(mask)) {
        return;
    }
    std::va_list args;
    va_start(args, format);
    const TCString text = tcs::vformat(format, args);
    va_end(args);
    LogState& log = logState();
    std::lock_guard guard(log.lock);
    if (log.display != nullptr) {
        log.display(text.c_str());
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

void csLogFmtText(std::uint32_t mask, const char* format, ...) {
    if (!csDbgMaskEnabled(mask)) {
        return;
    }
    std::va_list args;
    va_start(args, format);
    const TCString text = tcs::vformat(format, args);
    va_end(args);
    // Goes straight to the receiver: a function set by csSetZQ_HLogOutFunc does not see these
    // lines.
    toReceiver(kResultOk, text.c_str());
}

std::vector<TDbgMaskDescriptor> getDbgMaskDesctiptors() {
    LogState& log = logState();
    std::lock_guard guard(log.lock);
    return log.descriptors;
}

void csAddDbgMaskDescriptor(std::uint32_t mask, const char* caption) {
    LogState& log = logState();
    std::lock_guard guard(log.lock);
    // Compares whole masks, not bits: 0x1 and 0x3 are two entries, while a repeated 0x1 only
    // changes the caption.
    auto it = std::find_if(log.descriptors.begin(), log.descriptors.end(),
                           [mask](const TDbgMaskDescriptor& entry) { return entry.mask == mask; });
    if (it != log.descriptors.end()) {
        it->caption = caption != nullptr ? caption : "";
    } else {
        log.descriptors.push_back({mask, caption != nullptr ? caption : ""});
    }
}
