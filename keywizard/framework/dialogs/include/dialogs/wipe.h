// Wiping of passwords once they are no longer needed.
#pragma once

#include <cstddef>

#include "baselib/types.h"

void wipeBytes(void* data, std::size_t length);
// Overwrites the text's bytes, then empties it.
void wipeString(TCString& text);
