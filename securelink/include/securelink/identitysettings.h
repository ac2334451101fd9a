// Identities the library's clients use, supplied by the callers or the installation: there are
// no built-in values. Each is a Base64 text: a key container image in the form strToCsp_p reads,
// or a certificate's DER. Empty until set.
#pragma once

#include <baselib/types.h>

#include "securelink/securelink_export.h"

enum class TSecurelinkIdentity {
    adminContainer,  // the default administration key container
    storageClientContainer,
    storageClientCertificate,  // the certificate of that container's key
    storageServerCertificate,
};

SECURELINK_EXPORT void setSecurelinkIdentity(TSecurelinkIdentity which, const TCString& base64);
SECURELINK_EXPORT TCString getSecurelinkIdentity(TSecurelinkIdentity which);
