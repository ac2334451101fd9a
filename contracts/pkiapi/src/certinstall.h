// How a certificate joins a key set: the answer to a stored request installs its new key.
#pragma once

#include "keyset.h"

#include <baselib/result.h>

namespace pkiapi {

enum class TLyXOtherCertificates { refuse, keep };

// A certificate for a stored request: its key becomes the current key of that purpose, the
// replaced key is dropped and its certificate retired. A certificate of a current key without
// one is attached. Any other certificate: kLyXNoMatchingRequest (refuse), or kept once among
// the certificates (keep). kLyXKeyMismatch when the key identifier matches but the key does not.
TResult installCertificate(TLyXKeySet& keys, const TLyX509& certificate,
                           TLyXOtherCertificates others);

// A certificate of the key set with that key identifier, or null.
TLyX509* findCertificate(TLyXKeySet& keys, const TLyXBytes& keyId);

}  // namespace pkiapi
