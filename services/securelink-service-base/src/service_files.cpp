/*
 * Reads what a service needs from disk at start-up, the key container with its password and the
 * trusted certificates, and reports failures on standard error. Errors travel as result codes, and
 * reportFailure turns one into text and an exit status.
 */
#include "service_files.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include <baselib/messages.h>
#include <baselib/result.h>
#include <baselib/translation.h>
#include <pkiapi/container.h>
#include <pkicore/lyxcodes.h>
#include <pkicore/x509.h>

#include "securelink/defcerts.h"

TResult loadContainer(TLyX509Csp& csp, const std::string& path, const std::string& passwordFile) {
    std::ifstream file(passwordFile, std::ios::binary);
    if (!file) {
        return kLyXFileRead;
    }
    std::string password((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t lineEnd = password.find_first_of("\r\n");
    if (lineEnd != std::string::npos) {
        // Wiped before the resize, which only shortens the string and would leave the bytes after
        // the first line in its buffer, out of reach of the later wipe.
        OPENSSL_cleanse(password.data() + lineEnd, password.size() - lineEnd);
        password.resize(lineEnd);
    }
    const TResult loaded = csp.load(path, password.c_str());
    OPENSSL_cleanse(password.data(), password.size());
    return loaded;
}

TResult trustCertificate(const std::string& path) {
    TLyX509 cert;
    const TResult loaded = cert.loadFromFile(path);
    if (isErrorCode(loaded)) {
        return loaded;
    }
    addCertToDefList(&cert, true);
    return kResultOk;
}

int reportFailure(const char* program, const char* russianFormat, const std::string& what,
                  TResult code) {
    std::fprintf(stderr, "%s: ", program);
    // The translation is itself the printf format, so it must keep exactly one %s for what.
    std::fprintf(stderr, vdnTranslateString(russianFormat), what.c_str());
    std::fprintf(stderr, ": %s (0x%08X)\n", BLIB_GetTextMessage(code).c_str(), code);
    return 1;
}
