// Checks a request received for registration or issue: that it decodes, that its signatures
// verify, and that the certificate confirming it belongs to the same holder, is valid now and
// was issued by the CA this kind of confirmation must come from.
#pragma once

#include "jcmp_codes.h"
#include "restrictions.h"

#include <pkicore/signedreq.h>

#include <vector>

// Object types of "x509object" that the service takes.
constexpr int kJcmpTypeSignedRequest = 8;  // CMS SignedData around the PKCS#10
constexpr int kJcmpTypeBareRequest = 3;    // the PKCS#10 alone (not confirmed)

struct TReceivedRequest {
    int objectClass = 0;          // the type it came as
    TLyXSignedReq signedRequest;  // type 8
    TLyX509Req request;           // the PKCS#10 (of either type)
    TLyXConfirmedMode confirmation = lyxConfirmedNone;
    bool preterm = false;
    std::string id;  // the key identifier, as the holder's container names the request
};

// Decodes the DER of a type and checks it as described above; an early change is refused
// unless the restrictions accept it.
TJcmpOutcome checkReceivedRequest(int type, const std::vector<unsigned char>& der,
                                  const TLyXConfirmationTrust& trust,
                                  const TIssuingRestrictions& restrictions, TReceivedRequest& out);

// Decodes a stored request (no checks: they were made when it came).
TResult decodeStoredRequest(int objectClass, const std::vector<unsigned char>& der,
                            TReceivedRequest& out);
