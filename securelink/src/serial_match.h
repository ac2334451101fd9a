// The serial-number look-up shared by the descriptor lists.
#pragma once

#include <cstring>

#include <pkiapi/dbrecords.h>

inline bool hasSerial(const TLyXDBDescriptor& descriptor, const char* serial) {
    if (!descriptor.has(lyxFldSerial) || serial == nullptr) {
        return false;
    }
    const std::size_t length = strnlen(descriptor.serial, sizeof descriptor.serial);
    return length == std::strlen(serial) && std::memcmp(descriptor.serial, serial, length) == 0;
}
