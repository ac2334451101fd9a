// What the operation log window shows, without widgets: its picture and the colour of a line.
#pragma once

#include <QString>
#include <cstdint>

#include "baselib/types.h"

// Flags of showOperationLog.
constexpr unsigned kOpLogQuestion = 2;  // question picture
constexpr unsigned kOpLogError = 4;     // error picture
constexpr unsigned kOpLogYesNo = 8;     // "Да" and "Нет" instead of a single "Ok"

// Which picture the window shows: 1 question, 2 information, 3 error.
int operationLogPicture(unsigned flags, const TCStringList& lines);
// The TColor of one line: maroon for an error status, navy for the server's lines, else black.
unsigned operationLineColour(std::intptr_t status, const QString& text);
