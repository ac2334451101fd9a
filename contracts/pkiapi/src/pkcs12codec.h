// The file form of a key container: a PKCS#12 file protected with OpenSSL 3's default
// AES-256-CBC / PBKDF2 encryption and a SHA-256 MAC. Roles are marked with friendly names:
//   "lyx-sign", "lyx-ka"          current signature / key-agreement key and its certificate
//   "lyx-new-sign", "lyx-new-ka"  a new key and (secret bag <arc>.5.1) its signed request
//   "lyx-ca"                      another certificate (CA, chain)
//   "lyx-retired"                 the certificate of a replaced key
// Keys and certificates of one role share a localKeyID (the key identifier). A file without our
// names (openssl pkcs12 -export) loads too: its key with the matching certificate becomes the
// current signature key (key agreement when the certificate allows only that), the other
// certificates are kept as CA certificates.
#pragma once

#include "keyset.h"

#include <baselib/result.h>

#include <string>

namespace pkiapi {

TResult encodePkcs12(const TLyXKeySet& keys, const std::string& password, TLyXBytes& out);
// kLyXNotContainer for data that are not a PKCS#12 file (or hold nothing of a container),
// kLyXWrongPassword when the password does not open it, kLyXUnsupportedEncryption when it is
// protected with an algorithm not available here (legacy RC2-40 files need OpenSSL's legacy
// provider, loaded on first use), kLyXKeyMismatch when a certificate or request does not belong
// to the key it is stored with.
TResult decodePkcs12(const void* data, std::size_t length, const std::string& password,
                     TLyXKeySet& keys);

}  // namespace pkiapi
