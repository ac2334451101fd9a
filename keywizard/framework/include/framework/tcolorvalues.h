// Colours as the forms give them, without Qt: a TColor is 0x00BBGGRR.
#pragma once

constexpr unsigned kClMaroon = 0x000080u;
constexpr unsigned kClNavy = 0x800000u;
constexpr unsigned kClBlack = 0x000000u;
constexpr unsigned kClRed = 0x0000FFu;
constexpr unsigned kClBlue = 0xFF0000u;
constexpr unsigned kClWhite = 0xFFFFFFu;
