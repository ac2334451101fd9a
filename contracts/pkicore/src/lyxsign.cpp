/*
 * Creates, checks and stores a detached ECDSA signature with SHA-256, kept as a key identifier, an
 * algorithm identifier and the signature value. The sign method fills all three together, and the
 * verify methods check them against the data and a key or certificate. For storage, toDER and
 * fromDER convert the fields to and from one DER SEQUENCE, while writeTo and readFrom carry that
 * encoding through callbacks or a memory stream. Methods that fill the object clear it first, so a
 * failed call doesn't leave an earlier signature behind.
 */
#include "pkicore/lyxsign.h"

#include "pkicore/corecodes.h"
#include "pkicore/lyxcodes.h"
#include "pkicore/osslptr.h"

#include <openssl/x509v3.h>

#include <algorithm>
#include <array>
#include <memory>

namespace {

constexpr std::uint8_t kTagSequence = 0x30;
constexpr std::uint8_t kTagOctetString = 0x04;
constexpr std::uint8_t kTagOid = 0x06;
// 1.2.840.10045.4.3.2, ecdsa-with-SHA256.
constexpr std::array<std::uint8_t, 8> kEcdsaSha256 = {0x2A, 0x86, 0x48, 0xCE,
                                                      0x3D, 0x04, 0x03, 0x02};

// Writes a length in the shortest form, as DER demands: 0x7F becomes 7F, 0x80 becomes 81 80 and
// 0x1234 becomes 82 12 34. The length must not exceed 0xFFFF, because the longest form written
// here has two length bytes.
void appendLength(std::vector<std::uint8_t>& out, std::size_t length) {
    if (length < 0x80) {
        out.push_back(static_cast<std::uint8_t>(length));
    } else if (length <= 0xFF) {
        out.push_back(0x81);
        out.push_back(static_cast<std::uint8_t>(length));
    } else {
        out.push_back(0x82);
        out.push_back(static_cast<std::uint8_t>(length >> 8));
        out.push_back(static_cast<std::uint8_t>(length & 0xFF));
    }
}

void appendTLV(std::vector<std::uint8_t>& out, std::uint8_t tag, const std::uint8_t* data,
               std::size_t length) {
    out.push_back(tag);
    appendLength(out, length);
    out.insert(out.end(), data, data + length);
}

// A strict DER reader of definite lengths up to 0xFFFF.
class DerReader {
  public:
    // The reader borrows the bytes, and the content pointers it hands out point into the same
    // buffer, which must outlive both.
    DerReader(const std::uint8_t* data, std::size_t length) : cursor_(data), end_(data + length) {}

    // The content of the next element if it has the tag; false otherwise.
    bool next(std::uint8_t tag, const std::uint8_t*& content, std::size_t& length) {
        // An element needs at least a tag and one length byte. A wrong tag leaves the cursor where
        // it was, but the failures further down happen after it has moved, so reading must stop
        // after them.
        if (end_ - cursor_ < 2 || *cursor_ != tag) {
            return false;
        }
        ++cursor_;
        std::size_t size = *cursor_++;
        // The high bit marks the long form, where the low seven bits count the length bytes that
        // follow: 82 01 00 means two bytes and a size of 256. A count of zero would be the
        // indefinite length, which DER forbids.
        if (size & 0x80) {
            const std::size_t count = size & 0x7F;
            if (count == 0 || count > 2 || static_cast<std::size_t>(end_ - cursor_) < count) {
                return false;
            }
            size = 0;
            for (std::size_t i = 0; i < count; ++i) {
                size = (size << 8) | *cursor_++;
            }
            // For example, 81 7F is refused because 7F alone would do, and 82 00 FF because 81 FF
            // would.
            if (size < 0x80 || (count == 2 && size <= 0xFF)) {
                return false;  // not the shortest form: not DER
            }
        }
        // Comparing with the bytes that remain avoids forming a pointer beyond the buffer from an
        // oversized length.
        if (static_cast<std::size_t>(end_ - cursor_) < size) {
            return false;
        }
        content = cursor_;
        length = size;
        cursor_ += size;
        return true;
    }
    bool atEnd() const { return cursor_ == end_; }
    const std::uint8_t* position() const { return cursor_; }

  private:
    const std::uint8_t* cursor_;
    const std::uint8_t* end_;
};

// Tests the key type only, so any curve passes, while RSA and Ed25519 keys are refused.
bool isEcKey(EVP_PKEY* key) {
    return key != nullptr && EVP_PKEY_get_base_id(key) == EVP_PKEY_EC;
}

}  // namespace

void TLyXSign::clear() {
    keyId_ = TCIdentifier();
    algorithm_.clear();
    signature_.clear();
}

// The key identifier is stored as given and is not derived from the private key. The caller must
// pass the one found in the signer's certificate, or the certificate form of verify will report a
// mismatch.
TResult TLyXSign::sign(const void* data, std::size_t length, EVP_PKEY* privateKey,
                       const TCIdentifier& keyId) {
    clear();
    // Null data is accepted only with a zero length, which signs the empty message.
    if ((data == nullptr && length != 0) || !isEcKey(privateKey) ||
        keyId.length() > TCIdentifier::kMaxLength) {
        return kLyXBadParameter;
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::size_t size = 0;
    // With a null output buffer EVP_DigestSign reports only the largest possible size. An ECDSA
    // value varies in length, at most 72 bytes on P-256 and often 70 or 71, so the second call
    // sets the real size and the vector is cut to it.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, privateKey) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &size, static_cast<const unsigned char*>(data),
                       length) != 1) {
        return kLyXCryptoFailure;
    }
    std::vector<std::uint8_t> value(size);
    if (EVP_DigestSign(ctx.get(), value.data(), &size, static_cast<const unsigned char*>(data),
                       length) != 1) {
        return kLyXCryptoFailure;
    }
    value.resize(size);
    // The fields are set only after signing has succeeded, so the object never holds a partial
    // signature.
    keyId_ = keyId;
    algorithm_.assign(kEcdsaSha256.begin(), kEcdsaSha256.end());
    signature_ = std::move(value);
    return kResultOk;
}

TResult TLyXSign::verify(const void* data, std::size_t length, EVP_PKEY* publicKey) const {
    if (empty()) {
        return kLyXNotSigned;
    }
    // The algorithm is compared before the key is looked at, so a record read with another
    // algorithm gets its own code instead of a failed signature check.
    if (!std::equal(algorithm_.begin(), algorithm_.end(), kEcdsaSha256.begin(),
                    kEcdsaSha256.end())) {
        return kLyXSignAlgorithm;
    }
    if ((data == nullptr && length != 0) || !isEcKey(publicKey)) {
        return kLyXBadParameter;
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, publicKey) != 1) {
        return kLyXCryptoFailure;
    }
    // The result is 1 for a match, 0 for a mismatch and may be negative for other errors, such as
    // a malformed value. Everything except 1 counts as a bad signature.
    const int ok = EVP_DigestVerify(ctx.get(), signature_.data(), signature_.size(),
                                    static_cast<const unsigned char*>(data), length);
    return ok == 1 ? kResultOk : kLyXBadSignature;
}

// Compares the certificate's subject key identifier with the stored one before checking the
// signature with its public key. The validity dates and the issuer of the certificate are not
// examined here.
TResult TLyXSign::verify(const void* data, std::size_t length, X509* signerCertificate) const {
    if (signerCertificate == nullptr) {
        return kLyXBadParameter;
    }
    const TCIdentifier certificateKeyId(
        TCASN1OctetString(X509_get0_subject_key_id(signerCertificate)));
    // A certificate without the identifier extension yields a null pointer, which becomes an empty
    // identifier. The emptiness test keeps it from matching a record whose own identifier is
    // empty.
    if (certificateKeyId.empty() || !(certificateKeyId == keyId_)) {
        return kLyXSignKeyIdMismatch;
    }
    return verify(data, length, X509_get0_pubkey(signerCertificate));
}

TResult TLyXSign::toDER(std::vector<std::uint8_t>& der) const {
    if (empty()) {
        return kLyXNotSigned;
    }
    // The fields are encoded first because the SEQUENCE header must state their total length. With
    // a 20-byte key identifier, the 8-byte algorithm and a 70-byte signature the body is 22 + 10 +
    // 72 = 104 bytes, so the record starts with 30 68.
    std::vector<std::uint8_t> body;
    appendTLV(body, kTagOctetString, keyId_.data(), keyId_.length());
    appendTLV(body, kTagOid, algorithm_.data(), algorithm_.size());
    appendTLV(body, kTagOctetString, signature_.data(), signature_.size());
    der.clear();
    appendTLV(der, kTagSequence, body.data(), body.size());
    return kResultOk;
}

// Bytes after the record are allowed; consumed, if given, tells the caller where the record ended.
// An algorithm other than ECDSA with SHA-256 is accepted here and refused only by verify.
TResult TLyXSign::fromDER(const void* der, std::size_t length, std::size_t* consumed) {
    clear();
    if (der == nullptr) {
        return kLyXBadSignRecord;
    }
    DerReader outer(static_cast<const std::uint8_t*>(der), length);
    const std::uint8_t* body = nullptr;
    std::size_t bodyLength = 0;
    if (!outer.next(kTagSequence, body, bodyLength)) {
        return kLyXBadSignRecord;
    }
    DerReader fields(body, bodyLength);
    const std::uint8_t* keyId = nullptr;
    const std::uint8_t* algorithm = nullptr;
    const std::uint8_t* signature = nullptr;
    std::size_t keyIdLength = 0;
    std::size_t algorithmLength = 0;
    std::size_t signatureLength = 0;
    // Each next call moves past one element, so the calls must follow the order in which toDER
    // writes the fields. An empty key identifier is allowed, but an empty algorithm or signature
    // is not, and atEnd refuses extra elements.
    if (!fields.next(kTagOctetString, keyId, keyIdLength) ||
        !fields.next(kTagOid, algorithm, algorithmLength) ||
        !fields.next(kTagOctetString, signature, signatureLength) || !fields.atEnd() ||
        keyIdLength > TCIdentifier::kMaxLength || algorithmLength == 0 || signatureLength == 0) {
        return kLyXBadSignRecord;
    }
    keyId_.assign(keyId, keyIdLength);
    algorithm_.assign(algorithm, algorithm + algorithmLength);
    signature_.assign(signature, signature + signatureLength);
    if (consumed != nullptr) {
        *consumed =
            static_cast<std::size_t>(outer.position() - static_cast<const std::uint8_t*>(der));
    }
    return kResultOk;
}

TResult TLyXSign::writeTo(const WriteFunc& write) const {
    std::vector<std::uint8_t> der;
    const TResult rc = toDER(der);
    if (rc != kResultOk) {
        return rc;
    }
    return write(der.data(), der.size()) ? kResultOk : kLyXShortWrite;
}

// Reads exactly one record, learning its length from the header first, so the source is left at
// the byte after it.
TResult TLyXSign::readFrom(const ReadFunc& read) {
    clear();
    // Tag and first length byte, then the long-form length bytes, then the content.
    std::vector<std::uint8_t> der(2);
    if (!read(der.data(), 2) || der[0] != kTagSequence) {
        return kLyXBadSignRecord;
    }
    std::size_t content = der[1];
    // For a header of 30 81 C8 the count is 1, the content 200 bytes and the whole record 203.
    if (content & 0x80) {
        const std::size_t count = content & 0x7F;
        if (count == 0 || count > 2) {
            return kLyXBadSignRecord;
        }
        der.resize(2 + count);
        if (!read(der.data() + 2, count)) {
            return kLyXBadSignRecord;
        }
        content = 0;
        for (std::size_t i = 0; i < count; ++i) {
            content = (content << 8) | der[2 + i];
        }
    }
    const std::size_t header = der.size();
    // The limit covers header and content together and is checked before the buffer grows, so a
    // length claimed by the input can't cause a large allocation.
    if (header + content > kMaxDERLength) {
        return kLyXBadSignRecord;
    }
    der.resize(header + content);
    if (content != 0 && !read(der.data() + header, content)) {
        return kLyXBadSignRecord;
    }
    std::size_t consumed = 0;
    // fromDER parses the header again under stricter rules and refuses lengths not in the shortest
    // form, which the loop above lets through.
    const TResult rc = fromDER(der.data(), der.size(), &consumed);
    return rc == kResultOk && consumed == der.size() ? kResultOk : kLyXBadSignRecord;
}

TResult TLyXSign::writeTo(TCMemoryIOStream& stream) const {
    return writeTo([&stream](const void* data, std::size_t length) {
        return stream.write(data, length) == length;
    });
}

TResult TLyXSign::readFrom(TCMemoryIOStream& stream) {
    return readFrom([&stream](void* buffer, std::size_t length) {
        return stream.read(buffer, length) == length;
    });
}
