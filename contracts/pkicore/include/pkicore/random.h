// Random bytes for keys, gammas and challenges, from OpenSSL's DRBG.
#pragma once

#include <baselib/result.h>

#include <cstddef>

// Fills length bytes of buffer; 0, kLyXBadParameter for a null buffer, kLyXRandomFailure when the
// generator cannot deliver (the buffer is then zeroed, never left half random).
TResult LyX_GenRandom(void* buffer, std::size_t length);
