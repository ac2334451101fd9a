// Colours as the forms give them, and as Qt takes them.
#pragma once

#include <QColor>

#include "framework/tcolorvalues.h"

inline QColor fromTColor(unsigned tcolor) {
    return QColor(static_cast<int>(tcolor & 0xFFu), static_cast<int>((tcolor >> 8) & 0xFFu),
                  static_cast<int>((tcolor >> 16) & 0xFFu));
}
