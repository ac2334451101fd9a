/*
 * Grades passwords and fits them to length limits shared by the whole process. setPassMinMax
 * stores the limits and the test password under a mutex; the other functions work on a copy from
 * currentRules, so one call sees one consistent set. passwordQuality applies its checks in a fixed
 * order and the first that fails decides the grade, so their order is part of the result.
 * testPassword compares that grade with the level asked for, while checkPasswLen8 looks at length
 * alone.
 */
#include "baselib/passwords.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>

namespace {

struct PasswordRules {
    int minLength = kDefaultPasswordMin;
    int maxLength = kDefaultPasswordMax;
    TCString testPassword;
};

std::mutex rulesMutex;
PasswordRules rules;

// Returns a copy, so the lock is not held while a password is examined.
PasswordRules currentRules() {
    std::lock_guard lock(rulesMutex);
    return rules;
}

// Lists of leaked passwords start with these; compared after folding.
constexpr const char* kCommonPasswords[] = {
    "password", "passwort",      "qwerty",     "qwertyuiop", "qwerty123", "123456",   "1234567",
    "12345678", "123456789",     "1234567890", "0987654321", "11111111",  "00000000", "iloveyou",
    "admin",    "administrator", "letmein",    "welcome",    "abc123",    "1q2w3e4r", "1q2w3e4r5t",
    "1qaz2wsx", "zaq12wsx",      "qazwsx",     "monkey",     "dragon",    "master",   "football",
    "baseball", "sunshine",      "princess",   "trustno1",   "superman",  "starwars", "asdfghjkl",
    "asdfasdf", "changeme",      "secret",     "default",    "login",     "user",     "test",
    "пароль",   "йцукен",        "йцукенгшщз", "привет",     "любовь",    "qwe123",
};

// Rows of the keyboards in use, for runs of neighbouring keys.
constexpr const wchar_t* kKeyRows[] = {
    L"1234567890",  L"qwertyuiop", L"asdfghjkl",    L"zxcvbnm",     L"йцукенгшщзхї",
    L"фівапролджє", L"ячсмитьбю",  L"йцукенгшщзхъ", L"фывапролджэ",
};

// Separate bits, so that kindCount can collect them with OR and count them.
enum CharacterKind { kLower = 1, kUpper = 2, kDigit = 4, kOther = 8 };

int kindOf(wchar_t c) {
    if (c >= L'0' && c <= L'9') {
        return kDigit;
    }
    // Only ASCII and the Cyrillic block U+0400 to U+04FF count as letters; a letter such as é
    // falls under kOther.
    const bool letter =
        (c < 0x80 && std::isalpha(static_cast<int>(c)) != 0) || (c >= L'Ѐ' && c <= L'ӿ');
    if (!letter) {
        return kOther;
    }
    const TCString single = tcs::fromWide(std::wstring_view(&c, 1));
    // A letter that folding leaves unchanged is taken as lower case.
    return tcs::foldCase(single) == single ? kLower : kUpper;
}

int kindCount(const std::wstring& password) {
    int kinds = 0;
    for (const wchar_t c : password) {
        kinds |= kindOf(c);
    }
    // For Abc1 the bits are 2, 1, 1 and 4, together 7, which makes three kinds.
    return __builtin_popcount(static_cast<unsigned>(kinds));
}

TCString withoutTrailingDigitsAndSigns(TCString text) {
    // Stops at the first ASCII letter or non-ASCII byte from the end, so a multi-byte character is
    // never cut. The text qwerty2024 becomes qwerty, and one of digits only becomes empty, which
    // matches no listed password.
    while (!text.empty() && static_cast<unsigned char>(text.back()) < 0x80 &&
           std::isalpha(static_cast<unsigned char>(text.back())) == 0) {
        text.pop_back();
    }
    return text;
}

TCString withLettersForDigits(TCString text) {
    static constexpr std::array<std::pair<char, char>, 9> kSwaps{{{'0', 'o'},
                                                                  {'1', 'i'},
                                                                  {'3', 'e'},
                                                                  {'4', 'a'},
                                                                  {'5', 's'},
                                                                  {'7', 't'},
                                                                  {'@', 'a'},
                                                                  {'$', 's'},
                                                                  {'!', 'i'}}};
    // Replacing single bytes is sound in UTF-8, because the bytes of multi-byte characters are all
    // 0x80 or above.
    for (char& c : text) {
        for (const auto& [digit, letter] : kSwaps) {
            if (c == digit) {
                c = letter;
            }
        }
    }
    return text;
}

bool isCommon(std::string_view password) {
    const TCString folded = tcs::foldCase(password);
    const TCString swapped = withLettersForDigits(folded);
    // The unswapped forms are needed for listed entries with digits, such as 123456, which
    // swapping would change. The last form catches both tricks at once: P@ssw0rd99 folds to
    // p@ssw0rd99, swaps to password99 and is cut to password.
    const TCString forms[] = {folded, withoutTrailingDigitsAndSigns(folded), swapped,
                              withoutTrailingDigitsAndSigns(swapped)};
    for (const TCString& form : forms) {
        for (const char* common : kCommonPasswords) {
            if (form == common) {
                return true;
            }
        }
    }
    return false;
}

// The bytes of the first `characters` characters of UTF-8 text.
std::size_t utf8CharactersLength(std::string_view text, int characters) {
    std::size_t at = 0;
    for (int counted = 0; at < text.size(); ++at) {
        // Continuation bytes are not counted, so the loop stops at the first byte of the character
        // after the last one wanted: for йц1 and 2 characters it returns 4.
        const bool starts = (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
        if (starts && counted++ == characters) {
            break;
        }
    }
    return at;
}

bool hasRunOrRepeat(const std::wstring& folded) {
    constexpr std::size_t kRun = 4;
    // Written as a sum because size() - kRun would wrap around for texts shorter than four
    // characters.
    for (std::size_t i = 0; i + kRun <= folded.size(); ++i) {
        const std::wstring piece = folded.substr(i, kRun);
        bool repeated = true;
        bool ascending = true;
        bool descending = true;
        for (std::size_t k = 1; k < kRun; ++k) {
            repeated = repeated && piece[k] == piece[0];
            // Neighbours by character code, as in 3456 or abcd; 7890 is found only through the
            // keyboard rows, since 0 does not follow 9 by code.
            ascending = ascending && piece[k] == piece[k - 1] + 1;
            descending = descending && piece[k] + 1 == piece[k - 1];
        }
        if (repeated || ascending || descending) {
            return true;
        }
        // The rows are stored in one direction only, so fdsa is found by looking for asdf.
        const std::wstring reversed(piece.rbegin(), piece.rend());
        for (const wchar_t* row : kKeyRows) {
            const std::wstring_view keys(row);
            if (keys.find(piece) != std::wstring_view::npos ||
                keys.find(reversed) != std::wstring_view::npos) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool setPassMinMax(int minLength, int maxLength, std::string_view testPassword) {
    // The default maximum is also the upper limit: zero, a negative or a larger value all give
    // kDefaultPasswordMax.
    const int effectiveMax =
        maxLength <= 0 ? kDefaultPasswordMax : std::min(maxLength, kDefaultPasswordMax);
    // Compared with the effective maximum, so the stored minimum never exceeds the stored maximum.
    // A refused call changes nothing.
    if (minLength < 0 || minLength > effectiveMax) {
        return false;
    }
    std::lock_guard lock(rulesMutex);
    rules.minLength = minLength;
    rules.maxLength = effectiveMax;
    rules.testPassword = TCString(testPassword);
    return true;
}

TCString getPassMinMax(int& minLength, int& maxLength) {
    const PasswordRules current = currentRules();
    minLength = current.minLength;
    maxLength = current.maxLength;
    return current.testPassword;
}

bool checkPasswLen8(std::string_view password, char* buffer, std::size_t bufferSize) {
    if (buffer == nullptr || bufferSize == 0) {
        return false;
    }
    const PasswordRules current = currentRules();
    // Cut first to the allowed number of characters, then to the buffer, with one byte left for
    // the closing NUL.
    const std::size_t kept = tcs::utf8PrefixLength(
        password.substr(0, utf8CharactersLength(password, current.maxLength)), bufferSize - 1);
    std::memcpy(buffer, password.data(), kept);
    buffer[kept] = '\0';
    const std::size_t characters = tcs::toWide(password.substr(0, kept)).size();
    // A password that had to be cut fails, but the buffer still holds the terminated beginning of
    // it.
    return kept == password.size() && characters >= static_cast<std::size_t>(current.minLength);
}

int passwordQuality(std::string_view password) {
    const PasswordRules current = currentRules();
    // Lengths are compared in characters, not bytes: йцукен counts as 6 although it takes 12
    // bytes.
    const std::wstring characters = tcs::toWide(password);
    if (characters.size() < static_cast<std::size_t>(current.minLength) ||
        characters.size() > static_cast<std::size_t>(current.maxLength)) {
        return 0;
    }
    // An empty password gets this far only when the minimum length is 0.
    if (characters.empty() || std::all_of(characters.begin(), characters.end(),
                                          [&](wchar_t c) { return c == characters.front(); })) {
        return 1;
    }
    const int kinds = kindCount(characters);
    if (kinds < 2) {
        return 2;
    }
    // Listed words of a single kind have already left with grade 2, so given a permitted length
    // password gets 2 and Password gets 3.
    if (isCommon(password)) {
        return 3;
    }
    // Folded first, so that changing case does not hide a run: QwEr counts as qwer.
    if (hasRunOrRepeat(tcs::toWide(tcs::foldCase(password)))) {
        return 4;
    }
    return kinds < 3 ? 5 : kPasswordQualityMax;
}

int testPassword(std::string_view password, int level) {
    // Level 0 or below accepts everything, even a password of forbidden length.
    if (level <= 0) {
        return 1;
    }
    // The level is capped at the best grade, so asking for more still leaves passwords that can
    // pass.
    return passwordQuality(password) >= std::min(level, kPasswordQualityMax) ? 1 : 0;
}
