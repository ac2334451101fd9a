// What both ends of the protocol must agree on besides the message layout: the identifier that
// C_Initialize carries and the largest frame either end sends or accepts.
#pragma once

#include <array>
#include <cstdint>

namespace hsmproxy {

// The 41 bytes of the `ay` field of C_Initialize's request.
inline constexpr std::array<std::uint8_t, 41> kRpcProtocolIdentifier = {
    0x50, 0x52, 0x49, 0x56, 0x41, 0x54, 0x45, 0x2D, 0x47, 0x4E, 0x4F, 0x4D, 0x45, 0x2D,
    0x4B, 0x45, 0x59, 0x52, 0x49, 0x4E, 0x47, 0x2D, 0x50, 0x4B, 0x43, 0x53, 0x31, 0x31,
    0x2D, 0x50, 0x52, 0x4F, 0x54, 0x4F, 0x43, 0x4F, 0x4C, 0x2D, 0x56, 0x2D, 0x33};

// The largest message in one frame, both ways. The daemon may be told to accept less; the module
// never sends more and refuses a larger response.
inline constexpr std::uint32_t kRpcMaxFrameSize = 16u << 20;

// What a response with one `ay` output adds to the bytes: call id, the signature "ay" as a byte
// array, the valid byte and the array's length.
inline constexpr std::uint32_t kRpcByteOutputOverhead = 4 + 4 + 2 + 1 + 4;

// The most output bytes one response of a frame of `frameLimit` bytes can carry.
constexpr std::uint32_t rpcMaxOutputBytes(std::uint32_t frameLimit) {
    return frameLimit > kRpcByteOutputOverhead ? frameLimit - kRpcByteOutputOverhead : 0;
}

// C_GenerateRandom asks for at most this much per frame; larger requests are split.
inline constexpr std::uint32_t kRpcRandomChunk = 1u << 20;

}  // namespace hsmproxy
