// Base64 of TCString (RFC 4648 alphabet, padded).
#include <array>

#include "baselib/types.h"

namespace tcs {

namespace {

// Three bytes become four characters and back, with one alphabet serving both directions: the
// encoder indexes it, and the decoder uses a table inverted from it at compile time. Decoding
// strips blanks and line ends first, so the length and padding checks count only significant
// characters.
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> makeDecodeTable() {
    std::array<int, 256> table{};
    for (auto& entry : table) {
        // -1 marks bytes outside the alphabet, '=' included, because 0 is the real value of 'A'.
        entry = -1;
    }
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
    }
    return table;
}

constexpr std::array<int, 256> kDecode = makeDecodeTable();

bool isIgnorable(char ch) {
    return ch == '\r' || ch == '\n' || ch == ' ' || ch == '\t';
}

}  // namespace

TCString toBase64(const void* data, std::size_t length) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    TCString out;
    out.reserve((length + 2) / 3 * 4);
    for (std::size_t i = 0; i < length; i += 3) {
        const std::size_t left = length - i;
        // Absent bytes count as zero bits: the single byte 0x4D gives block 0x4D0000, indices 19
        // and 16, hence "TQ==".
        const unsigned block =
            (bytes[i] << 16) | (left > 1 ? bytes[i + 1] << 8 : 0) | (left > 2 ? bytes[i + 2] : 0);
        out += kAlphabet[(block >> 18) & 0x3F];
        out += kAlphabet[(block >> 12) & 0x3F];
        out += left > 1 ? kAlphabet[(block >> 6) & 0x3F] : '=';
        out += left > 2 ? kAlphabet[block & 0x3F] : '=';
    }
    return out;
}

bool fromBase64(std::string_view text, std::string& bytes) {
    TCString clean;
    clean.reserve(text.size());
    for (char ch : text) {
        if (!isIgnorable(ch)) {
            clean += ch;
        }
    }
    // Empty or all-blank input passes here and decodes to no bytes.
    if (clean.size() % 4 != 0) {
        return false;
    }
    std::string out;
    out.reserve(clean.size() / 4 * 3);
    for (std::size_t i = 0; i < clean.size(); i += 4) {
        const bool last = i + 4 == clean.size();
        const std::size_t padding = (clean[i + 3] == '=') + (clean[i + 2] == '=');
        if (padding > 0 && !last) {
            return false;
        }
        if (clean[i + 2] == '=' && clean[i + 3] != '=') {
            return false;
        }
        unsigned block = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char ch = clean[i + k];
            int value = 0;
            // '=' stands for zero bits only within the counted padding; in "T===" the second
            // character goes to the table, gets -1 and fails the text.
            if (ch == '=' && k >= 4 - padding) {
                value = 0;
            } else {
                value = kDecode[static_cast<unsigned char>(ch)];
                if (value < 0) {
                    return false;
                }
            }
            block = (block << 6) | static_cast<unsigned>(value);
        }
        out += static_cast<char>((block >> 16) & 0xFF);
        if (padding < 2) {
            out += static_cast<char>((block >> 8) & 0xFF);
        }
        if (padding < 1) {
            out += static_cast<char>(block & 0xFF);
        }
    }
    // Assigned only after every group has decoded, so a failure leaves the caller's bytes
    // untouched.
    bytes = std::move(out);
    return true;
}

}  // namespace tcs
