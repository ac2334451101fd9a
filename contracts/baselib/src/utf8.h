// UTF-8 code points, for the text helpers that work character by character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Decodes the character at text[pos] and moves pos past it; a byte that starts no valid sequence
// gives U+FFFD and moves pos by one.
char32_t decodeUtf8(std::string_view text, std::size_t& pos);
// Code points beyond U+10FFFF are written as U+FFFD.
void appendUtf8(std::string& out, char32_t ch);
