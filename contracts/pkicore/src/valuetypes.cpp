/*
 * Converts between value type names and their numbers by position in one table.
 */
#include "pkicore/valuetypes.h"

#include <array>

namespace {

// The index is the type number, so "integer" is 3; reordering entries changes their numbers.
constexpr std::array<const char*, 12> kNames = {"none",    "string", "utf8",   "integer",
                                                "boolean", "oid",    "octets", "date",
                                                "bits",    "name",   "eku",    "policy"};

}  // namespace

// Ignores case; an unknown name gives xvtNone.
int xvtByName(const TCString& name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (tcs::iequals(name, kNames[i])) {
            return static_cast<int>(i);
        }
    }
    return xvtNone;
}

// Numbers outside the table give "none".
TCString xvtByType(int type) {
    return type >= 0 && static_cast<std::size_t>(type) < kNames.size() ? kNames[type] : kNames[0];
}
