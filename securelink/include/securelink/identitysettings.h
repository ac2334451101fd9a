// Identities the library's clients use, supplied by the callers or the installation: there are
// no built-in values. Each is a Base64 text (a key container image in the form strToCsp_p reads,
// or a certificate's DER) or the password of such a container image.
//
// A value a caller sets (setSecurelinkIdentity, even an empty one) is used as it stands. A value
// not set is read, at every request, from the identity file: the file that the environment
// variable SECURELINK_IDENTITIES names, else $XDG_CONFIG_HOME/securelink/identities.conf, else
// ~/.config/securelink/identities.conf. Its lines are "key = file" ('#' starts a comment); a
// relative file name is taken from the identity file's folder:
//   admin-container                      key container of the default administrator
//   admin-container-password-file        its password (first line of the file)
//   storage-client-container             key container of the protected storage client
//   storage-client-container-password-file
//   storage-client-certificate           certificate of that container's key
//   storage-server-certificate           certificate of the protected storage server
// A container file may be a PKCS#12 file or its Base64 text; a certificate file DER, PEM or the
// Base64 of the DER. Without a file, a key or a readable file the value is empty.
#pragma once

#include <baselib/types.h>

#include "securelink/securelink_export.h"

enum class TSecurelinkIdentity {
    adminContainer,  // the default administration key container
    storageClientContainer,
    storageClientCertificate,  // the certificate of that container's key
    storageServerCertificate,
    adminContainerPassword,  // secrets: never logged
    storageClientContainerPassword,
};

SECURELINK_EXPORT void setSecurelinkIdentity(TSecurelinkIdentity which, const TCString& base64);
SECURELINK_EXPORT TCString getSecurelinkIdentity(TSecurelinkIdentity which);
// Forgets what callers set, so that every value comes from the identity file again.
SECURELINK_EXPORT void resetSecurelinkIdentities();
// The identity file in use (it need not exist).
SECURELINK_EXPORT TCString getSecurelinkIdentityFile();
