/*
 * Keeps a count, per module and slot, of the sessions that share the user login, and logs the
 * token out when the last one leaves. loginUser starts or joins an entry, changeUserPin replaces
 * the digest that joiners are compared with, and logoutUser leaves. One mutex guards the entries
 * and is held across C_Login and C_Logout, so that the count and the token's state change
 * together. A successful loginUser must be paired with one logoutUser.
 */
#include "p11logins.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace p11logins {
namespace {

using PinDigest = std::array<unsigned char, SHA256_DIGEST_LENGTH>;

// Only a salted digest of the PIN is kept, to recognise it again.
struct Login {
    std::array<unsigned char, 16> salt{};
    PinDigest digest{};
    int sessions = 0;
};

PinDigest digestOf(const Login& login, const TCString& pin) {
    PinDigest digest{};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), login.salt.data(), login.salt.size()) != 1 ||
        EVP_DigestUpdate(context.get(), pin.data(), pin.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest.data(), nullptr) != 1) {
        // No digest to compare with: a later session's PIN will not match.
        RAND_bytes(digest.data(), static_cast<int>(digest.size()));
    }
    return digest;
}

// The salt is renewed first, because digestOf reads it from login.
void remember(Login& login, const TCString& pin) {
    RAND_bytes(login.salt.data(), static_cast<int>(login.salt.size()));
    login.digest = digestOf(login, pin);
}

using TokenKey = std::pair<CK_FUNCTION_LIST_PTR, CK_SLOT_ID>;

std::mutex loginsMutex;
// The function table is part of the key because two modules may use the same slot number.
std::map<TokenKey, Login> logins;

}  // namespace

CK_RV loginUser(CK_FUNCTION_LIST_PTR functions, CK_SLOT_ID slot, CK_SESSION_HANDLE session,
                const TCString& pin) {
    std::lock_guard lock(loginsMutex);
    const CK_RV rv = functions->C_Login(
        session, CKU_USER, reinterpret_cast<CK_UTF8CHAR_PTR>(const_cast<char*>(pin.data())),
        static_cast<CK_ULONG>(pin.size()));
    const TokenKey key{functions, slot};
    if (rv == CKR_OK) {
        // C_Login succeeds when nobody was logged in, so a count left in an old entry no longer
        // holds and restarts at 1.
        Login& login = logins[key];
        remember(login, pin);
        login.sessions = 1;
        return CKR_OK;
    }
    auto known = logins.find(key);
    // A login made outside this map has no digest to compare the PIN with, so the module's code is
    // passed on.
    if (rv != CKR_USER_ALREADY_LOGGED_IN || known == logins.end()) {
        return rv;
    }
    const PinDigest given = digestOf(known->second, pin);
    if (CRYPTO_memcmp(given.data(), known->second.digest.data(), given.size()) != 0) {
        return CKR_PIN_INCORRECT;
    }
    ++known->second.sessions;
    return CKR_OK;
}

void changeUserPin(CK_FUNCTION_LIST_PTR functions, CK_SLOT_ID slot, const TCString& newPin) {
    std::lock_guard lock(loginsMutex);
    auto known = logins.find({functions, slot});
    if (known != logins.end()) {
        remember(known->second, newPin);
    }
}

void logoutUser(CK_FUNCTION_LIST_PTR functions, CK_SLOT_ID slot, CK_SESSION_HANDLE session) {
    std::lock_guard lock(loginsMutex);
    auto known = logins.find({functions, slot});
    // With two sessions, the first to leave brings the count to 1 and returns; the second brings
    // it to 0 and logs out. Without an entry C_Logout is called at once.
    if (known != logins.end() && --known->second.sessions > 0) {
        return;
    }
    if (known != logins.end()) {
        logins.erase(known);
    }
    functions->C_Logout(session);
}

}  // namespace p11logins
