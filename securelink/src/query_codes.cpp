// Trace names of the query codes.
#include <algorithm>
#include <iterator>

#include "securelink/querycodes.h"

namespace {

struct CodeName {
    std::uint32_t code;
    const char* name;
};

constexpr CodeName kCodeNames[] = {
#define SECURELINK_QUERY_CODE_NAME(name, value) {value, #name},
    SECURELINK_QUERY_CODES(SECURELINK_QUERY_CODE_NAME)
#undef SECURELINK_QUERY_CODE_NAME
};

}  // namespace

TCString getQueryCodeName(std::uint32_t code) {
    const std::uint32_t named = code & kQueryNameMask;
    const auto* found = std::find_if(std::begin(kCodeNames), std::end(kCodeNames),
                                     [named](const CodeName& e) { return e.code == named; });
    return found != std::end(kCodeNames) ? TCString(found->name) : tcs::format("0x%X", code);
}
