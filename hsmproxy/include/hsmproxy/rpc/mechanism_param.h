// Mechanism parameters on the wire, in the byte array of an `M` field.
//
// No pointer and no CK_ULONG width crosses the wire: CK_ULONG fields are 8 bytes big-endian and
// byte strings are byte arrays (uint32 length, bytes; 0xFFFFFFFF = null). The mechanism type
// alone tells which form the parameter has (hsmproxy/README.md lists them). A mechanism without a
// parameter (null pointer, length 0) is the null array. A parameter of a mechanism whose form is
// unknown, or one that does not match its structure, is refused with CKR_MECHANISM_PARAM_INVALID.
#pragma once

#include <cstdint>
#include <vector>

#include "hsmproxy/rpc/buffer.h"
#include "hsmproxy/rpc/pkcs11.h"

namespace hsmproxy {

enum class RpcParamForm {
    unknown,  // cannot travel
    bytes,    // a plain byte string, e.g. an IV
    ulong,    // one CK_ULONG (CK_MAC_GENERAL_PARAMS)
    rsaPss,   // u hashAlg, u mgf, u sLen
    rsaOaep,  // u hashAlg, u mgf, u source, ay source data
    aesGcm,   // ay IV, u ivBits, ay AAD, u tagBits
    aesCtr,   // u counterBits, 16 raw bytes of counter block
    ecdh1,    // u kdf, ay shared data, ay public data
};

RpcParamForm rpcMechanismParamForm(CK_MECHANISM_TYPE type);

// Appends the encoded parameter (without the outer byte-array length) to `out`.
// CKR_OK, CKR_MECHANISM_PARAM_INVALID, or CKR_HOST_MEMORY when `out` is in error.
CK_RV rpcMechanismParamEncode(const CK_MECHANISM& mechanism, RpcBuffer& out);

// A mechanism decoded on the daemon side; it owns its parameter and everything the parameter
// points to, so it is neither copied nor moved.
class RpcMechanism {
  public:
    RpcMechanism() = default;
    RpcMechanism(const RpcMechanism&) = delete;
    RpcMechanism& operator=(const RpcMechanism&) = delete;

    // `bytes` null: no parameter. CKR_OK or CKR_MECHANISM_PARAM_INVALID.
    CK_RV decode(CK_MECHANISM_TYPE type, const unsigned char* bytes, uint64_t length);
    CK_MECHANISM* get() { return &mechanism_; }

  private:
    CK_MECHANISM mechanism_{};
    union {
        CK_ULONG ulongValue;
        CK_RSA_PKCS_PSS_PARAMS pss;
        CK_RSA_PKCS_OAEP_PARAMS oaep;
        CK_GCM_PARAMS gcm;
        CK_AES_CTR_PARAMS ctr;
        CK_ECDH1_DERIVE_PARAMS ecdh;
    } params_{};
    std::vector<unsigned char> first_;
    std::vector<unsigned char> second_;
};

}  // namespace hsmproxy
