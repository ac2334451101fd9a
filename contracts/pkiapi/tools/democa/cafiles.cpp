/*
 * Keeps a demo CA on disk as two files, a PKCS#12 container and the password that opens it. Saving
 * draws a fresh password, writes the container first and writes the password file only when that
 * worked. Loading reads both files, opens the container and hands the key and certificate back in
 * a TDemoCa.
 */
#include "cafiles.h"

#include <pkiapi/codes.h>
#include <pkiapi/create.h>

#include <pkicore/random.h>

#include <baselib/files.h>

#include <tokenstore/settings.h>

#include <openssl/pkcs12.h>

std::string randomDemoPassword() {
    static constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    unsigned char bytes[16];
    if (isErrorCode(LyX_GenRandom(bytes, sizeof bytes))) {
        return {};
    }
    std::string password;
    for (unsigned char byte : bytes) {
        // The -1 leaves out the literal's closing NUL, so the 56 characters have indexes 0 to 55:
        // byte 200 gives 200 % 56 = 32, the letter J.
        password.push_back(kAlphabet[byte % (sizeof kAlphabet - 1)]);
    }
    return password;
}

TResult writeSecretFile(const std::string& path, const std::string& text) {
    return writeSecretBuff(path, text.data(), text.size());
}

TResult saveDemoCa(const TDemoCa& ca, const std::string& containerPath,
                   const std::string& passwordPath) {
    std::string password = randomDemoPassword();
    if (password.empty()) {
        return kLyXCryptoFailure;
    }
    TLyXNewContainerKey caKey{ca.key.get(), &ca.certificate};
    TResult code = LyX_CreateFileContainer(containerPath, password.c_str(), caKey, nullptr, {});
    if (!isErrorCode(code)) {
        code = writeSecretFile(passwordPath, password);
    }
    wipeSecret(password);
    return code;
}

TResult loadDemoCa(const std::string& containerPath, const std::string& passwordPath, TDemoCa& ca) {
    std::string password;
    std::string image;
    if (isErrorCode(readPasswordFile(passwordPath, password)) ||
        isErrorCode(readRegularFile(containerPath, image))) {
        wipeSecret(password);
        return kLyXFileRead;
    }
    const auto* cursor = reinterpret_cast<const unsigned char*>(image.data());
    std::unique_ptr<PKCS12, pkicore::OsslDeleter<PKCS12_free>> p12(
        d2i_PKCS12(nullptr, &cursor, static_cast<long>(image.size())));
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    const bool ok = p12 && PKCS12_parse(p12.get(), password.c_str(), &key, &cert, nullptr) == 1;
    wipeSecret(password);
    // PKCS12_parse passes ownership of both objects to the caller, so they go to their owners
    // before the check; the error return then frees whichever one was found.
    ca.key.reset(key);
    pkicore::X509Ptr owned(cert);
    if (!ok || !key || !cert) {
        return kLyXWrongPassword;
    }
    // PKCS12_parse leaves the bag's friendly name and key id on the certificate; without them
    // it goes into other containers like any certificate.
    X509_alias_set1(cert, nullptr, 0);
    X509_keyid_set1(cert, nullptr, 0);
    ca.certificate = TLyX509(cert);
    return 0;
}
