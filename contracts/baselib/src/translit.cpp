/*
 * Turns Cyrillic text into Latin letters and, building on that, into a plain ASCII file name. The
 * text is first split into symbols that carry their bytes, table row and case, so the main loop
 * can look at the neighbours on both sides without decoding again. While it walks the symbols, a
 * flag remembers whether a word has begun, which decides between the two spellings of a letter.
 * The file name function transliterates first and then replaces what is left outside a small ASCII
 * set.
 */
#include "baselib/translit.h"

#include <cctype>
#include <cstddef>
#include <vector>

#include "utf8.h"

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

// Ґ lies outside both contiguous ranges of capitals and needs its own test.
bool isUpperCyrillic(char32_t c) {
    return (c >= U'А' && c <= U'Я') || (c >= U'Ѐ' && c <= U'Џ') || c == U'Ґ';
}

// The two ranges have different distances to their small letters: А U+0410 + 0x20 is а U+0430,
// while Є U+0404 + 0x50 is є U+0454.
char32_t toLowerCyrillic(char32_t c) {
    if (c >= U'А' && c <= U'Я') {
        return c + 0x20;
    }
    if (c >= U'Ѐ' && c <= U'Џ') {
        return c + 0x50;
    }
    return c == U'Ґ' ? U'ґ' : c;
}

// Null also covers Cyrillic letters without a row, which uaTranslit then copies unchanged.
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

// The range test comes first because isalpha is defined only for unsigned char values and EOF.
bool isAsciiLetter(char32_t c) {
    return c < 0x80 && std::isalpha(static_cast<int>(c)) != 0;
}

// The bytes are a view into the input, so symbols must not outlive the text they were split from.
struct Symbol {
    char32_t codePoint;
    std::string_view bytes;
    const Letter* letter;  // null unless a Cyrillic letter of the table
    bool upper;
};

// decodeUtf8 moves pos by at least one byte, so the loop ends. An invalid byte becomes a symbol of
// its own that keeps its original byte.
std::vector<Symbol> splitSymbols(std::string_view text) {
    std::vector<Symbol> symbols;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t codePoint = decodeUtf8(text, pos);
        symbols.push_back({codePoint, text.substr(start, pos - start),
                           findLetter(toLowerCyrillic(codePoint)), isUpperCyrillic(codePoint)});
    }
    return symbols;
}

// An index past the end gives false, so callers may pass i + 1 at the last symbol.
bool isLetterAt(const std::vector<Symbol>& symbols, std::size_t i) {
    return i < symbols.size() &&
           (symbols[i].letter != nullptr || isAsciiLetter(symbols[i].codePoint));
}

bool isUpperAt(const std::vector<Symbol>& symbols, std::size_t i) {
    return i < symbols.size() &&
           (symbols[i].upper || (isAsciiLetter(symbols[i].codePoint) &&
                                 std::isupper(static_cast<int>(symbols[i].codePoint)) != 0));
}

// Щ gives "Shch" when only the first letter is raised and "SHCH" when allCapitals is set; an empty
// spelling adds nothing.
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
            // When the apostrophe is dropped, inWord stays true and the next letter takes its
            // inside form: "сім'я" gives "simia".
            if (!wordApostrophe) {
                out += symbol.bytes;
                // A Latin letter counts as part of a word; a digit, space or hyphen ends it, so
                // the next Cyrillic letter takes its word-start form.
                inWord = isAsciiLetter(symbol.codePoint);
            }
            continue;
        }
        std::string_view latin = inWord ? symbol.letter->inside : symbol.letter->wordStart;
        const bool afterZ =
            i > 0 && symbols[i - 1].letter != nullptr && symbols[i - 1].letter->lower == U'з';
        // "зг" becomes "zgh", because "zh" already stands for ж: "Згода" gives "Zghoda".
        if (symbol.letter->lower == U'г' && afterZ) {
            latin = "gh";
        }
        // One capital neighbour is enough to raise the whole spelling: "ЮЛІЯ" gives "YULIIA", but
        // "Юлія" gives "Yuliia".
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
    // The length is tested before each single-byte append, so the name ends at 200 bytes or fewer.
    for (std::size_t pos = 0; pos < latin.size() && name.size() < kMaxFileNameBytes;) {
        const char32_t c = decodeUtf8(latin, pos);
        // A leading dot is replaced, so the name can be neither hidden nor "." or "..". "Звіт
        // №5.pdf" gives "Zvit__5.pdf", one underscore per replaced character.
        const bool kept = c < 0x80 && (std::isalnum(static_cast<int>(c)) != 0 || c == U'-' ||
                                       c == U'_' || (c == U'.' && !name.empty()));
        name += kept ? static_cast<char>(c) : '_';
    }
    return name.empty() ? std::string("_") : name;
}
