/*
 * Turns outcomes and issued objects into JSON replies. The HTTP status is derived from the same
 * code that goes into the body, so the two always agree.
 */
#include "jcmp_reply.h"

#include <baselib/types.h>

#include <cstdint>

int httpStatusOf(TResult code) {
    switch (code) {
        case kResultOk:
            return 200;
        case kJcmpBadRequest:
        case kJcmpUnsupportedType:
            return 400;
        case kJcmpForbidden:
        case kJcmpRejected:
            return 403;
        case kJcmpNotFound:
        case kJcmpUnknownPath:
            return 404;
        case kJcmpAlreadyRegistered:
        case kJcmpNotIssuedYet:
            return 409;
        case kJcmpTooLarge:
            return 413;
        case kJcmpDatabaseBusy:
            return 503;
        default:
            // Errors without a case of their own, kJcmpInternal among them, become 500; any other
            // non-error code still counts as success.
            return isErrorCode(code) ? 500 : 200;
    }
}

TJcmpReply resultReply(const TJcmpOutcome& outcome) {
    TJcmpReply reply;
    reply.httpStatus = httpStatusOf(outcome.code);
    // Error codes have the top bit set, so the cast makes them negative: 0xC0900007 goes out as
    // -1064304633.
    reply.body["result"] = {{"code", static_cast<std::int32_t>(outcome.code)},
                            {"message", outcome.message}};
    return reply;
}

TJcmpReply successReply(const std::string& message) {
    return resultReply({kResultOk, message});
}

nlohmann::json x509Object(int type, const std::vector<unsigned char>& der) {
    return {{"type", type}, {"base64object", tcs::toBase64(der.data(), der.size())}};
}
