// A key identifier: the subject key identifier of a certificate, which names the signer of a
// signature record and looks certificates up in lists.
#pragma once

#include "pkicore/octetstring.h"

#include <cstddef>

class TCIdentifier : public TCASN1OctetString {
  public:
    // Key identifiers longer than this are refused from the outside (a SHA-1 one is 20 bytes).
    static constexpr std::size_t kMaxLength = 64;

    using TCASN1OctetString::TCASN1OctetString;
    TCIdentifier() = default;
    explicit TCIdentifier(const TCASN1OctetString& bytes) : TCASN1OctetString(bytes) {}

    // Copies the identifier into buffer; returns its length, or 0 (nothing copied) when the
    // buffer is null or smaller than the identifier.
    std::size_t get(void* buffer, std::size_t capacity) const;
};
