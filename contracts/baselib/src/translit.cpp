#include "baselib/translit.h"

#include <cctype>
#include <cstddef>
#include <vector>

namespace {

struct Letter {
    char32_t lower;
    const char* inside;     // within a word
    const char* wordStart;  // at the start of a word
};

// Lower-case letters only; capitals are found through toLowerCyrillic.
constexpr Letter kLetters[] = {
    {U'а', "a", "a"},   {U'б', "b", "b"},       {U'в', "v", "v"},   {U'г', "h", "h"},
    {U'ґ', "g", "g"},   {U'д', "d", "d"},       {U'е', "e", "e"},   {U'є', "ie", "ye"},
    {U'ж', "zh", "zh"}, {U'з', "z", "z"},       {U'и', "y", "y"},   {U'і', "i", "i"},
    {U'ї', "i", "yi"},  {U'й', "i", "y"},       {U'к', "k", "k"},   {U'л', "l", "l"},
    {U'м', "m", "m"},   {U'н', "n", "n"},       {U'о', "o", "o"},   {U'п', "p", "p"},
    {U'р', "r", "r"},   {U'с', "s", "s"},       {U'т', "t", "t"},   {U'у', "u", "u"},
    {U'ф', "f", "f"},   {U'х', "kh", "kh"},     {U'ц', "ts", "ts"}, {U'ч', "ch", "ch"},
    {U'ш', "sh", "sh"}, {U'щ', "shch", "shch"}, {U'ь', "", ""},     {U'ю', "iu", "yu"},
    {U'я', "ia", "ya"}, {U'ё', "io", "yo"},     {U'ъ', "", ""},     {U'ы', "y", "y"},
    {U'э', "e", "e"},
};

constexpr char32_t kInvalid = 0xFFFFFFFFu;

struct Decoded {
    char32_t codePoint;  // kInvalid for a byte that starts no valid sequence
    std::size_t length;
};

Decoded decodeUtf8(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    char32_t value = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        return {kInvalid, 1};
    }
    if (pos + length > text.size()) {
        return {kInvalid, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            return {kInvalid, 1};
        }
        value = (value << 6) | (next & 0x3F);
    }
    return {value, length};
}

bool isUpperCyrillic(char32_t c) {
    return (c >= U'А' && c <= U'Я') || (c >= U'Ѐ' && c <= U'Џ') || c == U'Ґ';
}

char32_t toLowerCyrillic(char32_t c) {
    if (c >= U'А' && c <= U'Я') {
        return c + 0x20;
    }
    if (c >= U'Ѐ' && c <= U'Џ') {
        return c + 0x50;
    }
    return c == U'Ґ' ? U'ґ' : c;
}

const Letter* findLetter(char32_t lower) {
    for (const auto& letter : kLetters) {
        if (letter.lower == lower) {
            return &letter;
        }
    }
    return nullptr;
}

bool isApostrophe(char32_t c) {
    return c == U'\'' || c == U'’' || c == U'ʼ' || c == U'‘' || c == U'`';
}

bool isAsciiLetter(char32_t c) {
    return c < 0x80 && std::isalpha(static_cast<int>(c)) != 0;
}

struct Symbol {
    char32_t codePoint;
    std::string_view bytes;
    const Letter* letter;  // null unless a Cyrillic letter of the table
    bool upper;
};

std::vector<Symbol> splitSymbols(std::string_view text) {
    std::vector<Symbol> symbols;
    for (std::size_t pos = 0; pos < text.size();) {
        const Decoded decoded = decodeUtf8(text, pos);
        const char32_t lower = toLowerCyrillic(decoded.codePoint);
        symbols.push_back({decoded.codePoint, text.substr(pos, decoded.length), findLetter(lower),
                           isUpperCyrillic(decoded.codePoint)});
        pos += decoded.length;
    }
    return symbols;
}

bool isLetterAt(const std::vector<Symbol>& symbols, std::size_t i) {
    return i < symbols.size() &&
           (symbols[i].letter != nullptr || isAsciiLetter(symbols[i].codePoint));
}

bool isUpperAt(const std::vector<Symbol>& symbols, std::size_t i) {
    return i < symbols.size() &&
           (symbols[i].upper || (isAsciiLetter(symbols[i].codePoint) &&
                                 std::isupper(static_cast<int>(symbols[i].codePoint)) != 0));
}

void appendCased(std::string& out, std::string_view latin, bool capital, bool allCapitals) {
    for (std::size_t i = 0; i < latin.size(); ++i) {
        const bool upper = capital && (allCapitals || i == 0);
        out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(latin[i])))
                     : latin[i];
    }
}

}  // namespace

std::string uaTranslit(std::string_view text) {
    const std::vector<Symbol> symbols = splitSymbols(text);
    std::string out;
    out.reserve(text.size());
    bool inWord = false;
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        const Symbol& symbol = symbols[i];
        if (symbol.letter == nullptr) {
            // An apostrophe inside a word only marks the pronunciation and is dropped.
            const bool wordApostrophe = isApostrophe(symbol.codePoint) && inWord &&
                                        i + 1 < symbols.size() && symbols[i + 1].letter != nullptr;
            if (!wordApostrophe) {
                out += symbol.bytes;
                inWord = isAsciiLetter(symbol.codePoint);
            }
            continue;
        }
        std::string_view latin = inWord ? symbol.letter->inside : symbol.letter->wordStart;
        const bool afterZ =
            i > 0 && symbols[i - 1].letter != nullptr && symbols[i - 1].letter->lower == U'з';
        if (symbol.letter->lower == U'г' && afterZ) {
            latin = "gh";
        }
        const bool allCapitals =
            symbol.upper && ((isLetterAt(symbols, i + 1) && isUpperAt(symbols, i + 1)) ||
                             (i > 0 && isLetterAt(symbols, i - 1) && isUpperAt(symbols, i - 1)));
        appendCased(out, latin, symbol.upper, allCapitals);
        inWord = true;
    }
    return out;
}

std::string uaTranslitFileName(std::string_view text) {
    constexpr std::size_t kMaxFileNameBytes = 200;
    const std::string latin = uaTranslit(text);
    std::string name;
    for (std::size_t pos = 0; pos < latin.size() && name.size() < kMaxFileNameBytes;) {
        const Decoded decoded = decodeUtf8(latin, pos);
        const char32_t c = decoded.codePoint;
        const bool kept = c < 0x80 && (std::isalnum(static_cast<int>(c)) != 0 || c == U'-' ||
                                       c == U'_' || (c == U'.' && !name.empty()));
        name += kept ? static_cast<char>(c) : '_';
        pos += decoded.length;
    }
    return name.empty() ? std::string("_") : name;
}
