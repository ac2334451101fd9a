// The HSM token windows as the key-container prompt reaches them.
#pragma once

#include "baselib/types.h"

// The token list window in selection mode: on OK pathOut is "$:" + the chosen token's name.
// writeMode offers adding, initialising and deleting tokens; presetName (may be empty) names
// new or initialised tokens.
bool selectHsmToken(TCString& pathOut, bool writeMode, const TCString& presetName = {});

// Makes selectHsmToken the prompt's HSM token chooser ("..." with device option 32).
void installHsmTokenChooser();
