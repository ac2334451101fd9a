// TCSSocketsDataHeader: the first 16 bytes of every message on the wire, little-endian.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include <baselib/result.h>

#include "securelink/securelink_export.h"

static_assert(std::endian::native == std::endian::little,
              "the wire structures are laid out in host order, which must be little-endian");

constexpr std::uint32_t VERDAN_SOCK_MAGIC = 0x4D485343u;  // "CSHM"
constexpr std::uint16_t VERDAN_SOCK_REVISION = 100;

// Every message is a query frame: header, control block, payload padded to 8 bytes. A peer's
// frame size beyond kMaxQueryFrameSize is refused before anything is allocated.
constexpr std::uint32_t kQueryFrameHeadSize = 32;
constexpr std::uint32_t kMaxQueryPayloadSize = 16u * 1024u * 1024u;
constexpr std::uint32_t kMaxQueryFrameSize = kQueryFrameHeadSize + kMaxQueryPayloadSize;

struct SECURELINK_EXPORT TCSSocketsDataHeader {
    std::uint32_t crc = 0;                              // over the size - 4 bytes after this field
    std::uint32_t size = sizeof(TCSSocketsDataHeader);  // of the whole message
    std::uint32_t magic = VERDAN_SOCK_MAGIC;
    std::uint16_t revision = VERDAN_SOCK_REVISION;
    std::uint16_t senderRevision = 1;

    // A bare header: crc 0, size 16, magic, revision 100, sender revision 1.
    void init();
    // kSrvErrBadFormat unless magic matches and the revision is 100 or later.
    TResult check() const;
    // check(), and a size that a query frame can have: 32 + a multiple of 8, at most
    // kMaxQueryFrameSize.
    TResult checkFrame() const;
};
static_assert(sizeof(TCSSocketsDataHeader) == 16);
