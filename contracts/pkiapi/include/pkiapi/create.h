// Making a new file container from existing keys and certificates (tools, tests, importers).
#pragma once

#include <pkicore/x509.h>
#include <pkicore/x509list.h>

#include <baselib/result.h>
#include <baselib/types.h>

#include <openssl/evp.h>

struct TLyXNewContainerKey {
    EVP_PKEY* key = nullptr;  // the private key (a reference is taken)
    const TLyX509* certificate = nullptr;
};

// Writes a container file (atomically, readable by its owner only) holding the signature key,
// optionally the key-agreement key, and further certificates. kLyXBadParameter when a key is
// missing or does not belong to its certificate; kLyXFileWrite.
TResult LyX_CreateFileContainer(const TCString& path, const char* password,
                                const TLyXNewContainerKey& signature,
                                const TLyXNewContainerKey* keyAgreement,
                                const TLyX509List& certificates);
