// Requests signed by keys whose private half stays out of reach (on a token): the structures
// are built here and only the SHA-256 digest of the bytes to sign goes to the key's holder.
#pragma once

#include "keyset.h"

#include <pkicore/signedreq.h>
#include <pkicore/x509req.h>

#include <ctime>
#include <functional>

namespace pkiapi {

// Signs a SHA-256 digest; the signature as DER ECDSA-Sig-Value (ecdsa-with-SHA256).
using TLyXDigestSigner = std::function<TResult(const TLyXBytes& sha256, TLyXBytes& derSignature)>;

// A PKCS#10 request for publicKey, signed by the holder of its private key.
TResult makeExternallySignedReq(EVP_PKEY* publicKey, const TLyXReqParams& params,
                                const TLyXDigestSigner& signer, TLyX509Req& out);

// The signed request around request, signed by the holder of confirmingCert's private key at
// the time signedAt.
TResult makeExternallySignedCms(const TLyX509Req& request, const TLyX509& confirmingCert,
                                const TLyXDigestSigner& signer, std::time_t signedAt,
                                TLyXSignedReq& out);

}  // namespace pkiapi
