// The blank-padded text fields of PKCS#11 structures.
#pragma once

#include <cstddef>

#include "baselib/types.h"

// A fixed-size field without its trailing blanks (and NULs, which some modules use).
TCString fromPaddedField(const unsigned char* field, std::size_t size);
// Fills a fixed-size field with text, padded with blanks; a text that does not fit is cut at a
// character boundary (UTF-8). False when the text was cut.
bool toPaddedField(const TCString& text, unsigned char* field, std::size_t size);
