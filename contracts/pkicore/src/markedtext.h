// Texts with names between marks ("$name$", "%field%") that are replaced by values.
#pragma once

#include <baselib/types.h>

#include <cstddef>
#include <string_view>

namespace pkicore {

// Copies text to out and lets onName(name, token, out) write what stands for each name between two
// marks (token is the name with its marks). A doubled mark is the mark itself; a mark left
// unclosed is copied as it is.
template <typename OnName>
void substituteMarked(const TCString& text, char mark, TCString& out, OnName onName) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find(mark, at);
        if (open == TCString::npos) {
            out.append(text, at, TCString::npos);
            return;
        }
        out.append(text, at, open - at);
        const std::size_t close = text.find(mark, open + 1);
        if (close == TCString::npos) {
            out.append(text, open, TCString::npos);
            return;
        }
        at = close + 1;
        if (close == open + 1) {
            out.push_back(mark);
            continue;
        }
        const std::string_view token(text.data() + open, close - open + 1);
        onName(TCString(token.substr(1, token.size() - 2)), token, out);
    }
}

}  // namespace pkicore
