// Replies of the service: a JSON body and the HTTP status that goes with it. Every reply but
// issuingRestrictions carries "result": {"code": N, "message": "..."}, the code written as the
// signed 32-bit number the client reads.
#pragma once

#include "jcmp_codes.h"

#include <nlohmann/json.hpp>

// Object types of the issued objects in "x509object.type".
constexpr int kJcmpTypeCertificate = 2;  // one DER certificate
constexpr int kJcmpTypeChain = 20;       // PKCS#7 certs-only: the certificate and the CA

struct TJcmpReply {
    int httpStatus = 200;
    nlohmann::json body = nlohmann::json::object();
};

// The HTTP status of a result code (200 for success).
int httpStatusOf(TResult code);
// A reply with only the result.
TJcmpReply resultReply(const TJcmpOutcome& outcome);
// A success reply with a message, to which the operation adds its members.
TJcmpReply successReply(const std::string& message);
// "x509object": {"type": type, "base64object": Base64 of der}.
nlohmann::json x509Object(int type, const std::vector<unsigned char>& der);
