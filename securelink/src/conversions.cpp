// Certificates and key containers as Base64 text and memory images.
#include <cstring>
#include <string>

#include <pkiapi/container.h>
#include <pkicore/lyxcodes.h>
#include <pkicore/x509.h>

#include "securelink/defcerts.h"

namespace {

// Converts certificates and key containers to and from Base64, with size limits in both
// directions. The container functions work in two layers: the string forms only handle Base64 and
// pass a memory image to cspToMem_p or memToCsp_p, which do the real work through a stream. A null
// password is treated as an empty one.
const char* passwordOrEmpty(const char* password) {
    return password != nullptr ? password : "";
}

}  // namespace

TResult strToCert(TLyX509* cert, const TCString& base64) {
    std::string der;
    if (cert == nullptr || !tcs::fromBase64(base64, der) || der.empty() ||
        der.size() > kMaxCertificateDer) {
        return kLyXBadEncoding;
    }
    // The parser's own error code is replaced, so callers see kLyXBadEncoding for bad Base64, a
    // wrong size and bad DER alike.
    return isErrorCode(cert->fromDER(der.data(), der.size())) ? kLyXBadEncoding : kResultOk;
}

TResult certToStr(TCString& out, const TLyX509* cert) {
    if (cert == nullptr || cert->empty()) {
        return kLyXNoDer;
    }
    const std::vector<unsigned char> der = cert->der();
    if (der.empty()) {
        return kLyXNoDer;
    }
    if (der.size() > kMaxCertificateDer) {
        return kLyXBufferTooSmall;
    }
    out = tcs::toBase64(der.data(), der.size());
    return kResultOk;
}

// On entry *size is the capacity of out, on success the length written. When the buffer is too
// small, *size stays unchanged and does not tell the length needed.
TResult cspToMem_p(TLyX509Csp* csp, void* out, unsigned* size, const char* password) {
    if (csp == nullptr || size == nullptr) {
        return kLyXBadParameter;
    }
    TCMemoryIOStream image;
    const TResult result = csp->container()->writeImage(image, passwordOrEmpty(password));
    if (isErrorCode(result)) {
        return result;
    }
    if (*size < image.size() || (out == nullptr && image.size() > 0)) {
        return kLyXBufferTooSmall;
    }
    std::memcpy(out, image.data(), image.size());
    *size = static_cast<unsigned>(image.size());
    return result;
}

TResult memToCsp_p(TLyX509Csp* csp, const void* data, unsigned n, const char* password) {
    if (csp == nullptr || (data == nullptr && n > 0)) {
        return kLyXBadParameter;
    }
    TCMemoryIOStream image(data, n);
    image.seek(0);
    return csp->container()->readImage(image, passwordOrEmpty(password));
}

TResult cspToStr_p(TCString& out, TLyX509Csp* csp, const char* password) {
    std::vector<unsigned char> image(kMaxContainerImage);
    // Passed in as the capacity and changed to the real length, so only the used part of the
    // buffer is encoded. A larger image ends in kLyXBufferTooSmall.
    unsigned size = kMaxContainerImage;
    const TResult result = cspToMem_p(csp, image.data(), &size, password);
    if (isErrorCode(result)) {
        return result;
    }
    out = tcs::toBase64(image.data(), size);
    return result;
}

TResult strToCsp_p(TLyX509Csp* csp, const TCString& base64, const char* password) {
    std::string image;
    if (!tcs::fromBase64(base64, image) || image.size() > kMaxContainerImage) {
        return kLyXBadEncoding;
    }
    return memToCsp_p(csp, image.data(), static_cast<unsigned>(image.size()), password);
}
