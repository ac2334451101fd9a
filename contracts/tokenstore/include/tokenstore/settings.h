// Settings of the token driver. None has a built-in secret.
//
// PKCS#11 module of a media type: the path given with setP11ModulePath; for the HSM media type
// (kP11MediaHSM) else the environment variable LYX_PKCS11_MODULE; else, for the HSM media type
// only, SoftHSM2's module when it is installed at one of its standard paths
// (/usr/lib/softhsm/libsofthsm2.so, /usr/lib/<arch>/softhsm/libsofthsm2.so). No other module is
// ever picked on a guess: without a path the result is kP11NoModulePath.
//
// Default start password (getCTXDef_p), the user PIN a freshly initialised token gets: the value
// given with setCTXDef_p, else the first line of the file named by LYX_CTX_DEF_PIN_FILE (keep it
// readable by its owner only; a regular file of at most 64 KiB, see readPasswordFile), else
// empty.
#pragma once

#include "baselib/result.h"
#include "baselib/types.h"
#include "tokenstore/p11lib.h"

// An empty path forgets the setting. Takes effect the next time the module is loaded.
void setP11ModulePath(int mediaType, const TCString& path);
// The configured module path, or "" (see above).
TCString getP11ModulePath(int mediaType);

// The default start password; "" when none is set.
TCString getCTXDef_p();
// Sets (or, with "", forgets) the default start password; the old value is wiped.
void setCTXDef_p(const TCString& password);

// Overwrites a secret in memory before it is released.
void wipeSecret(TCString& secret);
