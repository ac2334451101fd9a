// The JSON bodies of the two POST operations, written exactly as the service has always received
// them (the spacing inside is part of the form).
#pragma once

#include "baselib/types.h"
#include "jcmp/jcmpclient.h"

// {"x509object":{"type":"<type>", "base64object" :"<base64>" }<optionsPart>}
TCString makeObjectBody(int type, const TCString& base64, const TCString& optionsPart);
// The options part of "register": empty, or the ignoreSimilar member.
TCString registerOptionsPart(bool ignoreSimilar);
// The options part of "issue": empty without options, else ,"options":{...} with the wanted
// members (the braces may stay empty).
TCString issueOptionsPart(const TCIssueOptions* options);
