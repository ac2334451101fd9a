// A number written whole in a text: nothing before or after it, no sign where the type has none.
#pragma once

#include <charconv>
#include <string_view>

namespace hsmproxyd {

template <typename Number>
bool parseWholeNumber(std::string_view text, Number& value) {
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc{} && result.ptr == end;
}

}  // namespace hsmproxyd
