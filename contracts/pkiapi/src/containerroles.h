// The role names a container marks its objects with: friendly names in a PKCS#12 file, labels on
// a token. Both forms use the same names, so a container moved between them keeps its roles.
#pragma once

#include "keyset.h"

namespace pkiapi {

constexpr const char* kRoleSign = "lyx-sign";
constexpr const char* kRoleKa = "lyx-ka";
constexpr const char* kRoleNewSign = "lyx-new-sign";
constexpr const char* kRoleNewKa = "lyx-new-ka";
constexpr const char* kRoleCa = "lyx-ca";
constexpr const char* kRoleRetired = "lyx-retired";

// The key and certificate in use for a purpose.
inline const char* currentRoleOf(TLyXKeyPurpose purpose) {
    return purpose == TLyXKeyPurpose::signature ? kRoleSign : kRoleKa;
}

// A new key of a purpose waiting for its certificate, with its request.
inline const char* pendingRoleOf(TLyXKeyPurpose purpose) {
    return purpose == TLyXKeyPurpose::signature ? kRoleNewSign : kRoleNewKa;
}

}  // namespace pkiapi
