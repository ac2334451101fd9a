/*
 * Builds the request bodies by pasting text together without escaping, so the base64 must already
 * be fit for a JSON string and an options part must be empty or begin with its own comma.
 */
#include "requestbody.h"

#include "baselib/timeutil.h"

TCString makeObjectBody(int type, const TCString& base64, const TCString& optionsPart) {
    return tcs::format("{\"x509object\":{\"type\":\"%d\", \"base64object\" :\"%s\" }%s}", type,
                       base64.c_str(), optionsPart.c_str());
}

TCString registerOptionsPart(bool ignoreSimilar) {
    return ignoreSimilar ? ",\"options\":{\"ignoreSimilar\":\"true\"}" : "";
}

TCString issueOptionsPart(const TCIssueOptions* options) {
    if (options == nullptr) {
        return {};
    }
    TCString members;
    if (options->flags & kIssueFullChain) {
        members += "\"fullChain\":\"true\",";
    }
    if (options->flags & kIssueIncludeServiceCerts) {
        members += "\"includeServiceCerts\":\"true\",";
    }
    if (options->flags & kIssueIgnoreSimilar) {
        members += "\"ignoreSimilar\":\"true\",";
    }
    // Zero means that no date was given, so the member is left out.
    if (options->notBefore != 0) {
        members += tcs::format(
            "\"notBefore\":\"%s\",",
            TCWinSysTime::fromTime(options->notBefore).toTextDateTimeZ(false, false).c_str());
    }
    if (options->notAfter != 0) {
        members += tcs::format(
            "\"notAfter\":\"%s\",",
            TCWinSysTime::fromTime(options->notAfter).toTextDateTimeZ(true, true).c_str());
    }
    // Each member ends with a comma, so the last one is dropped; with no members there is nothing
    // to drop.
    if (!members.empty()) {
        members.pop_back();
    }
    return ",\"options\":{" + members + "}";
}
