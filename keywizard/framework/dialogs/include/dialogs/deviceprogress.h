// The shared waiting window shown while a key device works.
#pragma once

#include "baselib/types.h"

// Creates the window when there is none and shows "\n" and the text.
void showDeviceProgress(const TCString& text);
// Destroys the window.
void endDeviceProgress();
