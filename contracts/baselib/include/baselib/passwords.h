// Password rules of the program (lengths and the configured test password), the quality test
// of new passwords and the name of the current keyboard layout.
#pragma once

#include <cstddef>
#include <string_view>

#include "baselib/types.h"

// Lengths count characters. The callers' password buffers hold the longest password in UTF-8
// (four bytes a character) and the terminator.
constexpr int kDefaultPasswordMin = 8;
constexpr int kDefaultPasswordMax = 32;
constexpr std::size_t kPasswordBufferSize = 4 * kDefaultPasswordMax + 1;

// Sets the minimum and the maximum length (at most kDefaultPasswordMax; 0: that maximum) and the
// test password (the QuickFillPassword setting; empty: none). False, and nothing changed, for a
// negative minimum or a minimum above the maximum.
bool setPassMinMax(int minLength, int maxLength, std::string_view testPassword);
// The test password; fills the limits.
TCString getPassMinMax(int& minLength, int& maxLength);

// Puts the password into the caller's buffer of bufferSize bytes, cut to the maximum length in
// characters and to the buffer (never inside a UTF-8 character) and terminated. True when it fits
// whole and reaches the minimum length.
bool checkPasswLen8(std::string_view password, char* buffer,
                    std::size_t bufferSize = kPasswordBufferSize);

// Quality levels; each one also demands everything below it:
//   0 anything;
//   1 the length rules of setPassMinMax;
//   2 not one character repeated;
//   3 at least two kinds of character (lower-case, capital, digit, other);
//   4 not a well-known password, also after case folding, common letter-for-digit swaps and
//     with digits and signs at its end dropped ("Passw0rd2024!" counts as "password");
//   5 no run of four keys in a row ("1234", "abcd", "qwer", "4321") and no character four times
//     in a row;
//   6 at least three kinds of character.
// Levels above 6 mean 6.
constexpr int kPasswordQualityMax = 6;
int passwordQuality(std::string_view password);
// Non-zero when the password reaches the level.
int testPassword(std::string_view password, int level);

// The current keyboard layout: its display name (translated, e.g. "УКРАИНСКАЯ") and its
// three-letter lower-case code ("ukr", "rus", "eng"). Read from XKB_DEFAULT_LAYOUT, else
// /etc/default/keyboard (XKBLAYOUT), else the X11 keyboard configuration localectl writes; the
// first layout of a list counts. Without any of them: the US layout ("eng").
TCString getKBLayoutName();
TCString getKBLayoutNameSN3();

// The layout code (as "us", "ua", "ru") from a setting's text: XKBLAYOUT="ua,us" or
// Option "XkbLayout" "ua,us"; empty when the text names none.
TCString kbLayoutFromSettingText(std::string_view text);
