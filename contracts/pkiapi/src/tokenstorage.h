// Key containers on PKCS#11 tokens: the objects of a container on the token of a device path.
#pragma once

#include "storage.h"

#include <pkicore/lyxsign.h>

namespace pkiapi {

// Opens the token of a device path with the PIN and reads its container.
// kLyXUnknownDevice, kLyXTokenNoContainer, or the token driver's codes.
TResult loadTokenContainer(const TCString& path, const TCString& pin, TLyXKeySet& keys,
                           std::unique_ptr<TLyXStorage>& storage);

// Signs with a key of a token container (ECDSA-SHA256, DER signature); kLyXDeviceUnsupported for
// a storage that is no token.
TResult tokenSign(TLyXStorage& storage, const TLyXKey& key, const void* data, std::size_t length,
                  TLyXBytes& derSignature);

// Logs into the token of a device path and destroys every object of its container.
TResult cleanTokenContainer(const TCString& path, const TCString& pin);

// A signature record from a DER ECDSA-Sig-Value made by a token (ecdsa-with-SHA256).
TResult signRecordFromDer(const TCIdentifier& keyId, const TLyXBytes& derSignature, TLyXSign& sign);

}  // namespace pkiapi
