// A plain byte string as ASN.1 carries it: key identifiers, serial numbers.
#pragma once

#include <openssl/asn1.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TCASN1OctetString {
  public:
    TCASN1OctetString() = default;
    TCASN1OctetString(const void* data, std::size_t length) { assign(data, length); }
    // The content bytes of an OCTET STRING or of an INTEGER (its magnitude, big-endian); a
    // negative INTEGER is remembered as such.
    explicit TCASN1OctetString(const ASN1_STRING* value);
    virtual ~TCASN1OctetString() = default;
    TCASN1OctetString(const TCASN1OctetString&) = default;
    TCASN1OctetString& operator=(const TCASN1OctetString&) = default;

    void assign(const void* data, std::size_t length);
    std::size_t length() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    // The bytes read as a big-endian unsigned number (a serial number). -1 when the value does
    // not fit into 63 bits, is negative or is empty: a cut serial would name another holder.
    std::int64_t asI64() const;
    // Upper-case hexadecimal without separators.
    std::string hexText() const;

    bool operator==(const TCASN1OctetString& other) const {
        return negative_ == other.negative_ && bytes_ == other.bytes_;
    }

  private:
    std::vector<std::uint8_t> bytes_;
    bool negative_ = false;
};
