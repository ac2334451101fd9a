// Decodes the input as Base64 and encodes it as bytes: whatever decodes must encode to a text
// that decodes to the same bytes, and every encoding must decode to what was encoded.
#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "baselib/types.h"

using pkifuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    std::string decoded;
    if (tcs::fromBase64(input, decoded)) {
        const TCString encoded = tcs::toBase64(decoded);
        std::string again;
        require(tcs::fromBase64(encoded, again) && again == decoded);
    }

    const TCString encoded = tcs::toBase64(input);
    require(encoded.size() == (size + 2) / 3 * 4);
    std::string back;
    require(tcs::fromBase64(encoded, back) && back == input);
    return 0;
}
