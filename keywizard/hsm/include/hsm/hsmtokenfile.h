// The setting by which a host program keeps the HSM token list in a file and lets the
// key-container prompt open the token list: keywizard itself keeps the list in memory (device
// options 8 and 16 only) and never calls it.
#pragma once

#include "baselib/types.h"

// Binds the process-wide list to the ini file at path (read by load, written by save), loads
// it with reporting, installs the token list as the prompt's HSM token chooser and adds device
// option 32 (with 8 and 16). A missing file gives an empty list. False when the file exists but
// holds no "[hsm]" section.
bool bindHsmTokenListToFile(const TCString& path);
