#include "pkicore/identifier.h"

#include <cstring>

std::size_t TCIdentifier::get(void* buffer, std::size_t capacity) const {
    if (buffer == nullptr || capacity < length()) {
        return 0;
    }
    if (!empty()) {
        std::memcpy(buffer, data(), length());
    }
    return length();
}
