// Keys and attributes on the test token, and OpenSSL as the independent judge of what the token
// (directly or through the proxy) produced.
#pragma once

#include <string>
#include <vector>

#include "hsmproxy/rpc/pkcs11.h"

namespace pkcs11test {

using Bytes = std::vector<unsigned char>;

struct KeyPair {
    CK_OBJECT_HANDLE publicKey = CK_INVALID_HANDLE;
    CK_OBJECT_HANDLE privateKey = CK_INVALID_HANDLE;
};

CK_RV generateRsaKeyPair(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session, CK_ULONG bits,
                         KeyPair& pair);
CK_RV generateEcKeyPair(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session, KeyPair& pair,
                        bool derive = false);
// A session AES key with a known value, usable for encryption and decryption.
CK_RV createAesKey(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session, const Bytes& value,
                   CK_OBJECT_HANDLE& key);

// The attribute's value; empty when it cannot be read.
Bytes attributeValue(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                     CK_ATTRIBUTE_TYPE type);

// Runs a sign, encrypt or decrypt call the PKCS#11 way: length query, then the data.
CK_RV signData(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session, CK_MECHANISM mechanism,
               CK_OBJECT_HANDLE key, const Bytes& data, Bytes& signature);
CK_RV encryptData(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session, CK_MECHANISM mechanism,
                  CK_OBJECT_HANDLE key, const Bytes& data, Bytes& out);
CK_RV decryptData(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session, CK_MECHANISM mechanism,
                  CK_OBJECT_HANDLE key, const Bytes& data, Bytes& out);

Bytes bytesOf(const std::string& text);
Bytes sha256(const Bytes& data);

// OpenSSL's view, from the public key's attributes.
bool opensslVerifyRsa(const Bytes& modulus, const Bytes& exponent, const Bytes& data,
                      const Bytes& signature, bool pss);
bool opensslVerifyEcdsa(const Bytes& ecPoint, const Bytes& digest, const Bytes& signature);
Bytes opensslAesEncrypt(const std::string& cipher, const Bytes& key, const Bytes& iv,
                        const Bytes& data, const Bytes& aad = {});
// OAEP with SHA-1 and MGF1-SHA-1, the form this token takes.
Bytes opensslRsaOaepEncrypt(const Bytes& modulus, const Bytes& exponent, const Bytes& data,
                            const Bytes& label);

}  // namespace pkcs11test
