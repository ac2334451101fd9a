// EC P-256 data in the forms PKCS#11 and the rest of the system use.
#pragma once

#include "baselib/result.h"
#include "tokenstore/p11token.h"

// DER of the named curve P-256 (OID 1.2.840.10045.3.1.7), the value of CKA_EC_PARAMS.
const TCP11Bytes& p256EcParams();

// CKA_EC_POINT (DER OCTET STRING, or the bare point some modules give) to the bare
// uncompressed point. kP11BadKeyData when it is neither.
TResult ecPointFromAttribute(const TCP11Bytes& attribute, TCP11Bytes& point);
// A P-256 uncompressed point to DER SubjectPublicKeyInfo, and back.
TResult spkiFromEcPoint(const TCP11Bytes& point, TCP11Bytes& spki);
TResult ecPointFromSpki(const TCP11Bytes& spki, TCP11Bytes& point);
// The raw r||s signature of CKM_ECDSA to DER ECDSA-Sig-Value.
TResult derFromRawEcdsa(const TCP11Bytes& raw, TCP11Bytes& der);
// SHA-256 of data.
TResult sha256(const TCP11Bytes& data, TCP11Bytes& digest);
