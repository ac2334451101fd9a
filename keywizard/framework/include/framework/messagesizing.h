// The sizing rule of the message and log windows applied to a text control.
#pragma once

#include "framework/messagerules.h"

#include <QString>

class QWidget;

// Measures the control's text with its font; fixedWidth and fixedHeight are the parts of the
// client that the text does not get. The client size the window should take.
TextExtent fitTextClient(const QWidget* textControl, const QString& text, int clientWidth,
                         int fixedWidth, int fixedHeight);
