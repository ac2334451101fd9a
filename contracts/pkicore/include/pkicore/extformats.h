// Extension formats: for each extension (by short name), whether it is critical, its value type
// and its long name.
//
// Text form: entries "[!]shortName?valueType|longName:" one after another ("!" = critical), e.g.
// "!basicConstraints?bits|X509v3 Basic Constraints:keyUsage?bits|X509v3 Key Usage:".
#pragma once

#include <baselib/result.h>
#include <baselib/types.h>

#include <optional>

struct TLyXExtensionFormat {
    TCString shortName;
    TCString longName;
    int valueType = 0;
    bool critical = false;
};

// Registers every entry of the text (a later entry for a name replaces the earlier one).
// Returns the number of entries taken; malformed entries are skipped. Thread-safe.
int registerExtensionFormat(const TCString& text);
std::optional<TLyXExtensionFormat> getExtensionFormat(const TCString& shortName);
// The entry's text form.
TCString extensionFormatText(const TLyXExtensionFormat& format);
