// Where a container lives: a file, a token, or memory only (read from an image). The storage
// writes a whole key set at once and makes and uses the keys of its kind.
#pragma once

#include "keyset.h"

#include <baselib/result.h>
#include <baselib/types.h>

#include <memory>

namespace pkiapi {

class TLyXStorage {
  public:
    virtual ~TLyXStorage() = default;
    virtual bool isFile() const = 0;
    virtual TCString location() const = 0;
    // Writes the key set so that it replaces the stored one as a whole.
    virtual TResult write(const TLyXKeySet& keys, const TCString& password) = 0;
    // A new key pair of the purpose, not yet part of the stored container.
    virtual TResult makeKey(TLyXKeyPurpose purpose, TLyXKey& key) = 0;
    // Keys made by makeKey that the container no longer holds (a cancelled change).
    virtual void dropKeys(const TLyXKeySet& before, const TLyXKeySet& after) = 0;
    // Signs a SHA-256 digest with a key kept by the storage (DER ECDSA-Sig-Value); storages
    // whose keys are in memory sign in software and answer kLyXDeviceUnsupported.
    virtual TResult signDigest(const TLyXKey& key, const TLyXBytes& sha256,
                               TLyXBytes& derSignature);
};

// A container in memory only: writes succeed without going anywhere.
std::unique_ptr<TLyXStorage> makeMemoryStorage();
// The PKCS#12 file at path, written whatever the file holds (a new container).
std::unique_ptr<TLyXStorage> makeFileStorage(const TCString& path);
// Reads a PKCS#12 file: kLyXFileRead when it cannot be read, else decodePkcs12's codes. Its
// storage refuses to write (kLyXContainerChanged) once someone else has replaced the file.
TResult readFileContainer(const TCString& path, const TCString& password, TLyXKeySet& keys,
                          std::unique_ptr<TLyXStorage>& storage);

// Called at the stages of a file write (1: encoded, before the file is touched; 2: the new
// file is in place). Tests use it to stop a writer at those points.
using TLyXCommitProbe = void (*)(int stage);
void setCommitProbe(TLyXCommitProbe probe);

}  // namespace pkiapi
