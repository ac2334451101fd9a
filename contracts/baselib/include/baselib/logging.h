// The event log and the debug trace.
//
// ZQ_HLogFmtText writes an event-log line to the event-log output (csSetZQ_HLogOutFunc). The
// default event-log output hands the line to the log receiver (csSetLogOutFunc), which the event
// views install (and the services run with --verbose: csStderrLogOut); without one the line goes
// to the system log, so that a program that loads the libraries prints nothing of them. Debug
// text (csOutDbgText) goes, when its mask is enabled, to the display function
// (csSetDisplayFunc), else to standard error.
//
// Every output is called with the library's log lock held, so outputs see one line at a time and
// in one order from all threads. An output may write log lines itself (the lock is recursive) but
// must not wait for another thread that logs.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/result.h"
#include "baselib/types.h"

// code: 0 or a success code for an information line, an error code for an error line.
using TLogOutFunc = void (*)(TResult code, const char* text);
using TDisplayFunc = void (*)(const char* text);

// An event-log line: the formatted text with its code.
void ZQ_HLogFmtText(TResult code, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ZQ_HLogText(TResult code, const char* text);

// The event-log output; null puts the default back. Returns the previous output, never null, so
// that a replacement can pass lines on to it.
TLogOutFunc csSetZQ_HLogOutFunc(TLogOutFunc func);
// The default event-log output: passes the line to the log receiver (or the system log).
void csDefaultZQ_HLogOut(TResult code, const char* text);

// Receivers a program may install: standard error ("[C0800105] text", a line of code 0 without
// the code), and the system log, where lines go when no receiver is installed. The system log
// keeps the program's identity: the one it gave openlog, else its own name.
void csStderrLogOut(TResult code, const char* text);
void csSyslogLogOut(TResult code, const char* text);
// The system log's line, "0xC0800105: text", and its priority: LOG_ERR for an error code,
// LOG_WARNING for a warning, LOG_INFO for success.
TCString csSyslogLine(TResult code, const char* text);
int csSyslogPriority(TResult code);

// The log receiver (event views); returns the previous one, null when none was installed.
TLogOutFunc csSetLogOutFunc(TLogOutFunc func);
// The debug display; returns the previous one, null when none was installed.
TDisplayFunc csSetDisplayFunc(TDisplayFunc func);

// Debug mask: a debug text is written when its mask shares a bit with the enabled mask (0 at
// start: nothing). Returns the previous mask.
std::uint32_t csSetDbgOutMask(std::uint32_t mask);
std::uint32_t csGetDbgOutMask();
bool csDbgMaskEnabled(std::uint32_t mask);

// Debug text to the display, under the mask.
void csOutDbgText(std::uint32_t mask, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Debug text to the log receiver as an information line, under the mask.
void csLogFmtText(std::uint32_t mask, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// The named bits of the debug mask, for the diagnostics dialog.
struct TDbgMaskDescriptor {
    std::uint32_t mask;
    TCString caption;  // Russian; translate before showing
};
std::vector<TDbgMaskDescriptor> getDbgMaskDesctiptors();
// Names one bit (or group of bits) of the mask; a mask named again gets the new caption.
void csAddDbgMaskDescriptor(std::uint32_t mask, const char* caption);
