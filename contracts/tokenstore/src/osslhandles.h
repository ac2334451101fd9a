// Owning handles of the OpenSSL objects the token code builds and reads, and DER out of them.
#pragma once

#include <openssl/asn1.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/x509.h>

#include <memory>

#include "baselib/deleter.h"
#include "tokenstore/p11token.h"

using PKeyPtr = std::unique_ptr<EVP_PKEY, TCFreeDeleter<EVP_PKEY_free>>;
using PKeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, TCFreeDeleter<EVP_PKEY_CTX_free>>;
using ParamBuildPtr = std::unique_ptr<OSSL_PARAM_BLD, TCFreeDeleter<OSSL_PARAM_BLD_free>>;
using ParamsPtr = std::unique_ptr<OSSL_PARAM, TCFreeDeleter<OSSL_PARAM_free>>;
using OctetStringPtr = std::unique_ptr<ASN1_OCTET_STRING, TCFreeDeleter<ASN1_OCTET_STRING_free>>;
using EcdsaSigPtr = std::unique_ptr<ECDSA_SIG, TCFreeDeleter<ECDSA_SIG_free>>;
using X509Ptr = std::unique_ptr<X509, TCFreeDeleter<X509_free>>;

// The DER of an object through one of OpenSSL's i2d functions; empty when encoding fails.
template <class T>
TCP11Bytes derOf(const T* object, int (*encode)(const T*, unsigned char**)) {
    unsigned char* buffer = nullptr;
    const int length = encode(object, &buffer);
    if (length <= 0) {
        return {};
    }
    TCP11Bytes result(buffer, buffer + length);
    OPENSSL_free(buffer);
    return result;
}
