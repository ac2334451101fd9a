#include "dialogs/wipe.h"

#include <openssl/crypto.h>

void wipeBytes(void* data, std::size_t length) {
    if (data != nullptr && length > 0) {
        OPENSSL_cleanse(data, length);
    }
}

void wipeString(TCString& text) {
    wipeBytes(text.data(), text.size());
    text.clear();
}
