// The frame of the message and log windows and their sizing rule applied to a text control.
#pragma once

#include "framework/messagerules.h"

#include <QString>

class QWidget;

// The frame both windows share: a strip at the top, the picture panel at the left with the text to
// its right, the button panel at the bottom.
constexpr int kMsgTopStripHeight = 11;
constexpr int kMsgButtonPanelHeight = 36;
constexpr int kMsgPictureLeft = 12;
constexpr int kMsgPictureSize = 48;
constexpr int kMsgPicturePanelWidth = kMsgPictureSize + 24;
constexpr int kMsgTextRightMargin = 12;
constexpr int kMsgButtonTop = 6;  // within the button panel
constexpr int kMsgButtonHeight = 25;

// Measures the control's text with its font; fixedWidth and fixedHeight are the parts of the
// client that the text does not get. The client size the window should take.
TextExtent fitTextClient(const QWidget* textControl, const QString& text, int clientWidth,
                         int fixedWidth, int fixedHeight);
