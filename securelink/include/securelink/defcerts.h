// The default certificate list: the process-wide trusted certificates, keyed by subject key
// identifier, that verify the other side's signature in the handshake. And the conversions of
// certificates and key containers to Base64 text and memory images and back.
#pragma once

#include <baselib/result.h>
#include <baselib/types.h>

#include "securelink/securelink_export.h"

class TLyX509;
class TLyX509Csp;
class TCASN1OctetString;

// The largest certificate DER and key container image the conversions handle.
constexpr unsigned kMaxCertificateDer = 8192;
constexpr unsigned kMaxContainerImage = 16384;

// The index of the listed certificate with the same subject key identifier (nothing added), or
// the index the certificate got: the object itself (copy false) or a copy (copy true). With copy
// false the list owns cert from this call on, whatever the outcome: a duplicate is destroyed at
// once, so the caller must not touch cert afterwards. -1 for a null certificate.
SECURELINK_EXPORT int addCertToDefList(TLyX509* cert, bool copy);
// A certificate from Base64 DER into the list; strToCert's result.
SECURELINK_EXPORT TResult addCertBerStrToDefList(const TCString& base64);
SECURELINK_EXPORT TResult addCertBerToDefList(const char* base64);
// Copies the listed certificate with that subject key identifier into out; kLyXCertNotFound.
SECURELINK_EXPORT TResult getCertFromDefList(TLyX509* out, const TCASN1OctetString* keyId);
SECURELINK_EXPORT TResult getCertFromDefListByID(TLyX509* out, const void* keyId, int length);
// The storage server's and the storage client's certificates from their settings; the second
// result.
SECURELINK_EXPORT TResult addAllDefCerts();
// Number of listed certificates, and emptying the list (its certificates are destroyed).
SECURELINK_EXPORT int defCertCount();
SECURELINK_EXPORT void clearDefCertList();

// Base64 DER into the certificate; kLyXBadEncoding for bad text, a refused or too large DER.
SECURELINK_EXPORT TResult strToCert(TLyX509* cert, const TCString& base64);
// The certificate's DER as Base64; kLyXNoDer for an empty one, kLyXBufferTooSmall above 8192.
SECURELINK_EXPORT TResult certToStr(TCString& out, const TLyX509* cert);

// The container's image protected with the password (null: empty). *size: the capacity in,
// the image's length out; kLyXBufferTooSmall (nothing copied) when it does not fit. The
// container's own failures pass through.
SECURELINK_EXPORT TResult cspToMem_p(TLyX509Csp* csp, void* out, unsigned* size,
                                     const char* password);
SECURELINK_EXPORT TResult memToCsp_p(TLyX509Csp* csp, const void* data, unsigned n,
                                     const char* password);
// The same as Base64 text of at most 16384 image bytes.
SECURELINK_EXPORT TResult cspToStr_p(TCString& out, TLyX509Csp* csp, const char* password);
SECURELINK_EXPORT TResult strToCsp_p(TLyX509Csp* csp, const TCString& base64, const char* password);
