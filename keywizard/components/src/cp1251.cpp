#include "components/cp1251.h"

#include <QList>
#include <array>

namespace {

// Unicode of the bytes 0x80..0xFF; 0 marks the one unused byte (0x98).
constexpr std::array<char16_t, 64> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

int cp1251Byte(char32_t ch) {
    if (ch < 0x80) {
        return static_cast<int>(ch);
    }
    if (ch >= 0x0410 && ch <= 0x044F) {
        return static_cast<int>(ch - 0x0410 + 0xC0);
    }
    for (std::size_t i = 0; i < kUpperHalf.size(); ++i) {
        if (kUpperHalf[i] != 0 && kUpperHalf[i] == ch) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

}  // namespace

QByteArray toCp1251Html(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (char32_t ch : text.toUcs4()) {
        const int byte = cp1251Byte(ch);
        if (byte >= 0) {
            out.append(static_cast<char>(byte));
        } else {
            out.append("&#").append(QByteArray::number(static_cast<uint>(ch))).append(';');
        }
    }
    return out;
}
