// The issuing restrictions of the service (restrictions.ini in the data folder), read afresh for
// every request so that the operator's changes apply at once.
#pragma once

#include <baselib/result.h>

#include <string>

struct TIssuingRestrictions {
    bool enabled = true;               // "issue" is served at all
    bool acceptStartConfirmed = true;  // requests confirmed by a start certificate
    bool acceptSelfConfirmed = false;  // requests confirmed by the holder's current key
    bool acceptPretermChanged = true;  // early changes, for "register" as for "issue"
    std::string startCaFile;           // the start CA's certificate; empty: the service's own CA
};

// The settings of section [issuing]; a missing file or key keeps the defaults above. A relative
// startCaFile is taken from the data folder.
TIssuingRestrictions readRestrictions(const std::string& path, const std::string& dataFolder);
// Writes the default file (with a comment on startCaFile).
TResult writeDefaultRestrictions(const std::string& path);
