// The body of "register" and "issue":
//   {"x509object":{"type":"8", "base64object" :"..." }, "options":{"fullChain":"true", ...}}
// The type may come as a string or a number; an option is on when its value is "true" (or the
// JSON true); notBefore and notAfter are ISO 8601 times with a zone mark.
#pragma once

#include "certificate_issuer.h"
#include "jcmp_codes.h"

#include <string>
#include <vector>

struct TPostedObject {
    int type = 0;
    std::vector<unsigned char> der;
    bool fullChain = false;
    bool includeServiceCerts = false;
    bool ignoreSimilar = false;
    TValidityWish validity;
};

// kJcmpBadRequest with a message for malformed JSON, a missing or wrong member, Base64 that does
// not decode, or a time that does not read.
TJcmpOutcome parsePostedObject(const std::string& body, TPostedObject& out);
