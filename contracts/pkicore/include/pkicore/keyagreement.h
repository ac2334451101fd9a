// Key agreement of the secure-session login.
//
// Parameter number 1070 is ECDH on P-256. Public keys travel as DER SubjectPublicKeyInfo with
// the uncompressed point (91 bytes; never more than 256). The work key is HKDF-SHA256 over the
// shared secret (the 32-byte x-coordinate), empty salt, info "LyX-work-key": 32 bytes, equal on
// both ends.
#pragma once

#include "pkicore/basekey.h"
#include "pkicore/osslptr.h"

#include <baselib/result.h>

#include <cstddef>
#include <cstdint>

constexpr int kLyXDHParamP256 = 1070;
// Longest public key a peer may hand over; longer ones are refused before they are parsed.
constexpr std::size_t kLyXMaxDERPubKey = 256;
constexpr std::size_t kLyXWorkKeyLength = 32;

// The OpenSSL curve (NID) of a parameter number, 0 for a number that names none.
int getDHNamedCurveID(int paramId);

// Parameters for making a key pair.
class TLyX509GenParams {
  public:
    // Remembers the parameter number and its curve; kLyXUnknownCurve when curveNid is 0.
    TResult setNamedCurve(int paramId, int curveNid);
    int paramId() const { return paramId_; }
    int curveNid() const { return curveNid_; }

  private:
    int paramId_ = 0;
    int curveNid_ = 0;
};

class TLyXEvpDH {
  public:
    // Makes a fresh key pair on the parameters' curve (replacing any earlier one).
    TResult initialize(const TLyX509GenParams& params);
    // The parameter number of the current key pair, 0 before initialize.
    int algID() const { return paramId_; }

    // The own public key as DER. In: *length = capacity of buffer; out: the key's length.
    // kLyXBufferTooSmall (with *length set to the size needed) when it does not fit.
    TResult getSelfDERPubKey(void* buffer, std::size_t* length) const;
    TResult getSelfDERPubKey(TCSBaseKey& key) const;

    // The 32-byte work key agreed with the peer whose DER public key is given.
    // kLyXPeerKeyTooLong above 256 bytes (nothing parsed), kLyXBadPeerKey for a key that does
    // not decode whole, is of another curve or is no valid point, kLyXBadParameter for an
    // output length other than 32.
    TResult getDERDerivedGOSTKey(const void* peerDer, std::size_t peerLength, void* key,
                                 std::size_t keyLength) const;
    TResult getDERDerivedGOSTKey(const void* peerDer, std::size_t peerLength,
                                 TCSBaseKey& key) const;

  private:
    pkicore::EvpPkeyPtr keyPair_;
    int paramId_ = 0;
};
