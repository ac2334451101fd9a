// How an event's code is classified and shown.
#pragma once

#include <QString>

#include "baselib/result.h"

enum class TEventKind { Message = 0, Error = 1, Event = 2 };

// 0: message; top bits 11: error; any other value: event.
TEventKind eventKindOf(TResult code);
// "%08X", or "-" for 0.
QString eventCodeText(TResult code);
// The TColor of a row: with colouring by kind red/black/navy, else maroon/black/navy.
unsigned eventRowColour(TEventKind kind, bool colorItems);
