/*
 * Checks the HMAC-SHA-256 value that a configuration carries in a processing instruction.
 * verifyHesh cuts that instruction out of the loaded bytes, computeHesh hashes the rest with the
 * tag as key, and the two hex strings are compared. The raw bytes count, so even a changed space
 * outside the instruction alters the result.
 */
#include "pkicore/xmlconfig.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdlib>

namespace {

constexpr std::string_view kPiOpen = "<?lyx-integrity";
constexpr std::string_view kPiClose = "?>";
constexpr std::string_view kValueKey = "hmac-sha256=\"";
constexpr char kDefaultTag[] = "LyX509.xcfg";

}  // namespace

TCString LyX_ConfigIntegrityTag() {
    const char* configured = std::getenv("VERDAN_XCFG_TAG");
    // An empty variable counts as unset.
    return configured != nullptr && *configured != '\0' ? configured : kDefaultTag;
}

TCString TCXMLBaseParser::computeHesh(std::string_view content, const TCString& tag) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), tag.data(), static_cast<int>(tag.size()),
             reinterpret_cast<const unsigned char*>(content.data()), content.size(), mac,
             &length) == nullptr) {
        return {};
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    TCString text;
    for (unsigned int i = 0; i < length; ++i) {
        // Each byte gives two lower-case digits, high half first: 0xA5 becomes "a5". A stored
        // value in upper case therefore doesn't match.
        text.push_back(kDigits[mac[i] >> 4]);
        text.push_back(kDigits[mac[i] & 0x0F]);
    }
    return text;
}

bool TCXMLBaseParser::verifyHesh(const TCString& tag, bool allowMissing) const {
    if (!loaded_) {
        return false;
    }
    const std::string_view bytes(bytes_);
    const std::size_t open = bytes.find(kPiOpen);
    if (open == std::string_view::npos) {
        // allowMissing excuses an absent instruction only; a malformed one still fails.
        return allowMissing;
    }
    const std::size_t close = bytes.find(kPiClose, open);
    if (close == std::string_view::npos || bytes.find(kPiOpen, close) != std::string_view::npos) {
        return false;  // unterminated, or a second value that could hide the first
    }
    const std::string_view instruction = bytes.substr(open, close + kPiClose.size() - open);
    const std::size_t valueAt = instruction.find(kValueKey);
    if (valueAt == std::string_view::npos) {
        return false;
    }
    const std::string_view rest = instruction.substr(valueAt + kValueKey.size());
    const std::string_view stored = rest.substr(0, rest.find('"'));

    TCString content(bytes.substr(0, open));
    content.append(bytes.substr(close + kPiClose.size()));
    const TCString expected = computeHesh(content, tag);
    // An empty expected value means that the HMAC failed and must not match an empty stored one.
    // The sizes have to agree before CRYPTO_memcmp, which reads expected.size() bytes from both.
    return !expected.empty() && stored.size() == expected.size() &&
           CRYPTO_memcmp(stored.data(), expected.data(), expected.size()) == 0;
}
