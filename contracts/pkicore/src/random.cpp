/*
 * Fills a caller's buffer with random bytes from OpenSSL and reports problems as result codes.
 */
#include "pkicore/random.h"

#include "pkicore/corecodes.h"
#include "pkicore/lyxcodes.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <climits>

TResult LyX_GenRandom(void* buffer, std::size_t length) {
    // A zero length succeeds even with a null buffer.
    if (length == 0) {
        return kResultOk;
    }
    // RAND_bytes takes its length as an int.
    if (buffer == nullptr || length > INT_MAX) {
        return kLyXBadParameter;
    }
    if (RAND_bytes(static_cast<unsigned char*>(buffer), static_cast<int>(length)) != 1) {
        // Wipes the buffer so that a failed call leaves no partial output.
        OPENSSL_cleanse(buffer, length);
        return kLyXRandomFailure;
    }
    return kResultOk;
}
