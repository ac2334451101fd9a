// A signature record: who signed (the key identifier of the signer's certificate), how, and the
// signature value.
//
// DER form:
//   TLyXSign ::= SEQUENCE {
//       keyIdentifier  OCTET STRING,       -- subject key identifier of the signer's certificate
//       algorithm      OBJECT IDENTIFIER,  -- ecdsa-with-SHA256 (1.2.840.10045.4.3.2)
//       signature      OCTET STRING }      -- DER ECDSA-Sig-Value
// On a stream the record is its DER, which delimits itself.
#pragma once

#include "pkicore/identifier.h"

#include <baselib/result.h>
#include <baselib/types.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class TLyXSign {
  public:
    // Longest record read from the outside.
    static constexpr std::size_t kMaxDERLength = 1024;

    // Writes all bytes or returns false.
    using WriteFunc = std::function<bool(const void* data, std::size_t length)>;
    // Reads exactly length bytes or returns false.
    using ReadFunc = std::function<bool(void* buffer, std::size_t length)>;

    // Signs data with an EC private key (ECDSA, SHA-256) and records keyId as the signer.
    // kLyXBadParameter for a missing or non-EC key, kLyXCryptoFailure when signing fails.
    TResult sign(const void* data, std::size_t length, EVP_PKEY* privateKey,
                 const TCIdentifier& keyId);
    // 0 when the signature over data verifies with the public key; kLyXBadSignature when it
    // does not, kLyXSignAlgorithm for another algorithm, kLyXNotSigned for an empty record.
    TResult verify(const void* data, std::size_t length, EVP_PKEY* publicKey) const;
    // As above with the certificate's key; kLyXSignKeyIdMismatch when the record names another
    // key than the certificate's subject key identifier.
    TResult verify(const void* data, std::size_t length, X509* signerCertificate) const;

    const TCIdentifier& keyIdentifier() const { return keyId_; }
    const std::vector<std::uint8_t>& signatureValue() const { return signature_; }
    bool empty() const { return signature_.empty(); }
    void clear();

    // kLyXNotSigned for an empty record.
    TResult toDER(std::vector<std::uint8_t>& der) const;
    // Reads one record from the start of der; *consumed (when given) gets its length. Trailing
    // bytes are left to the caller. kLyXBadSignRecord for anything that is not a record.
    TResult fromDER(const void* der, std::size_t length, std::size_t* consumed = nullptr);

    TResult writeTo(const WriteFunc& write) const;
    // kLyXBadSignRecord for a short read or a record that does not decode.
    TResult readFrom(const ReadFunc& read);
    TResult writeTo(TCMemoryIOStream& stream) const;
    TResult readFrom(TCMemoryIOStream& stream);

  private:
    TCIdentifier keyId_;
    std::vector<std::uint8_t> algorithm_;  // content octets of the OBJECT IDENTIFIER
    std::vector<std::uint8_t> signature_;
};
