// The client's codes made from a number: an HTTP status or a Windows Sockets error number.
#pragma once

#include <cstdint>

#include "jcmp/jcmpclient.h"

constexpr TResult kJcmpBadParameter = 0xC0C00326u;
constexpr TResult kJcmpCommonFailure = 0xC0C00328u;

constexpr TResult jcmpCodeOf(std::uint32_t number) {
    return kJcmpCodeBase + (number & 0xFFFFFu);
}
