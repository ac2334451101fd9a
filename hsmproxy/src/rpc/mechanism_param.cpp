/*
 * Converts mechanism parameters between the caller's PKCS #11 structures and a byte form that does
 * not depend on the host's structure layout. rpcMechanismParamForm picks the form for both
 * directions: plain byte parameters travel as they are, structures field by field. Encoding
 * appends to a buffer; decoding reads the fields back in the same order and rebuilds a structure
 * whose pointers lead into storage owned by the RpcMechanism. The field order in encodeStructure
 * and in decode must therefore change together.
 */
#include "hsmproxy/rpc/mechanism_param.h"

#include <cstring>

namespace hsmproxy {
namespace {

// Does not own its bytes; they lie in the storage vector passed to ParamReader::bytes.
struct ByteString {
    unsigned char* data;
    CK_ULONG length;
};

bool addBytes(RpcBuffer& out, const void* data, CK_ULONG length) {
    // Refused without touching the buffer's failure count, so rpcMechanismParamEncode reports a
    // bad parameter and not a lack of memory. Null with length 0 is accepted and travels as the
    // null array.
    if (data == nullptr && length != 0) {
        return false;
    }
    return out.addByteArray(static_cast<const unsigned char*>(data), length);
}

template <typename Params>
const Params* structureOf(const CK_MECHANISM& mechanism) {
    // The length must match the structure exactly, as the fields are read straight through the
    // cast pointer.
    if (mechanism.pParameter == nullptr || mechanism.ulParameterLen != sizeof(Params)) {
        return nullptr;
    }
    return static_cast<const Params*>(mechanism.pParameter);
}

// Returns false when the structure points to data it does not have.
bool encodeStructure(RpcParamForm form, const CK_MECHANISM& mechanism, RpcBuffer& out) {
    // A false result may leave the first fields in `out`, so the caller has to drop what was
    // written.
    switch (form) {
        case RpcParamForm::ulong: {
            const auto* p = structureOf<CK_ULONG>(mechanism);
            return p != nullptr && out.addUint64(*p);
        }
        case RpcParamForm::rsaPss: {
            // Each number takes 8 bytes whatever the size of CK_ULONG, so this form is always 24
            // bytes long.
            const auto* p = structureOf<CK_RSA_PKCS_PSS_PARAMS>(mechanism);
            return p != nullptr && out.addUint64(p->hashAlg) && out.addUint64(p->mgf) &&
                   out.addUint64(p->sLen);
        }
        case RpcParamForm::rsaOaep: {
            const auto* p = structureOf<CK_RSA_PKCS_OAEP_PARAMS>(mechanism);
            return p != nullptr && out.addUint64(p->hashAlg) && out.addUint64(p->mgf) &&
                   out.addUint64(p->source) && addBytes(out, p->pSourceData, p->ulSourceDataLen);
        }
        case RpcParamForm::aesGcm: {
            const auto* p = structureOf<CK_GCM_PARAMS>(mechanism);
            return p != nullptr && addBytes(out, p->pIv, p->ulIvLen) &&
                   out.addUint64(p->ulIvBits) && addBytes(out, p->pAAD, p->ulAADLen) &&
                   out.addUint64(p->ulTagBits);
        }
        case RpcParamForm::aesCtr: {
            const auto* p = structureOf<CK_AES_CTR_PARAMS>(mechanism);
            // The counter block has a fixed size and goes without a length in front: 8 + 16 = 24
            // bytes in all.
            return p != nullptr && out.addUint64(p->ulCounterBits) &&
                   out.addRaw(p->cb, sizeof p->cb);
        }
        case RpcParamForm::ecdh1: {
            const auto* p = structureOf<CK_ECDH1_DERIVE_PARAMS>(mechanism);
            return p != nullptr && out.addUint64(p->kdf) &&
                   addBytes(out, p->pSharedData, p->ulSharedDataLen) &&
                   addBytes(out, p->pPublicData, p->ulPublicDataLen);
        }
        case RpcParamForm::bytes:
        case RpcParamForm::unknown:
            break;
    }
    return false;
}

// Reads the encoded parameter field by field; every read must succeed and use all bytes.
class ParamReader {
  public:
    ParamReader(const unsigned char* bytes, uint64_t length) {
        // Reads from its own copy of the bytes. ok_ becomes true only if that copy could be made.
        ok_ = buffer_.addRaw(bytes, length);
    }
    CK_ULONG ulongValue() {
        uint64_t value = 0;
        // After a first failure ok_ stays false and later reads yield 0 or null, so decode can
        // read all fields in a row and ask complete() once.
        ok_ = ok_ && buffer_.getUint64(offset_, value);
        return value;
    }
    // Copies the byte string into `storage`; null for the null array.
    ByteString bytes(std::vector<unsigned char>& storage) {
        const unsigned char* data = nullptr;
        uint64_t length = 0;
        ok_ = ok_ && buffer_.getByteArray(offset_, data, length);
        if (!ok_ || data == nullptr) {
            return {nullptr, 0};
        }
        storage.reserve(length + 1);  // a present empty string keeps a non-null pointer
        storage.assign(data, data + length);
        return {storage.data(), length};
    }
    void raw(unsigned char* out, size_t length) {
        // offset_ never passes used(), so the subtraction cannot wrap.
        ok_ = ok_ && buffer_.used() - offset_ >= length;
        if (ok_) {
            std::memcpy(out, buffer_.data() + offset_, length);
            offset_ += length;
        }
    }
    // Left-over bytes count as an error: a ulong parameter of 9 bytes reads well but stops at
    // offset 8 and is refused.
    bool complete() const { return ok_ && offset_ == buffer_.used(); }

  private:
    RpcBuffer buffer_;
    uint64_t offset_ = 0;
    bool ok_ = false;
};

}  // namespace

// A type that falls to the default can be used only without a parameter: both encode and decode
// refuse one of unknown form.
RpcParamForm rpcMechanismParamForm(CK_MECHANISM_TYPE type) {
    switch (type) {
        case CKM_AES_CBC:
        case CKM_AES_CBC_PAD:
        case CKM_AES_OFB:
        case CKM_AES_CFB1:
        case CKM_AES_CFB8:
        case CKM_AES_CFB64:
        case CKM_AES_CFB128:
        case CKM_AES_CTS:
        case CKM_AES_KEY_WRAP:
        case CKM_AES_KEY_WRAP_PAD:
        case CKM_DES_CBC:
        case CKM_DES_CBC_PAD:
        case CKM_DES3_CBC:
        case CKM_DES3_CBC_PAD:
            // The bytes are passed on without a length check; judging an initialisation vector of
            // the wrong size is left to the receiver.
            return RpcParamForm::bytes;
        case CKM_SHA_1_HMAC_GENERAL:
        case CKM_SHA224_HMAC_GENERAL:
        case CKM_SHA256_HMAC_GENERAL:
        case CKM_SHA384_HMAC_GENERAL:
        case CKM_SHA512_HMAC_GENERAL:
        case CKM_AES_MAC_GENERAL:
        case CKM_AES_CMAC_GENERAL:
            // The parameter is a single CK_ULONG, the wanted length of the MAC.
            return RpcParamForm::ulong;
        case CKM_RSA_PKCS_PSS:
        case CKM_SHA1_RSA_PKCS_PSS:
        case CKM_SHA224_RSA_PKCS_PSS:
        case CKM_SHA256_RSA_PKCS_PSS:
        case CKM_SHA384_RSA_PKCS_PSS:
        case CKM_SHA512_RSA_PKCS_PSS:
            return RpcParamForm::rsaPss;
        case CKM_RSA_PKCS_OAEP:
            return RpcParamForm::rsaOaep;
        case CKM_AES_GCM:
            return RpcParamForm::aesGcm;
        case CKM_AES_CTR:
            return RpcParamForm::aesCtr;
        case CKM_ECDH1_DERIVE:
        case CKM_ECDH1_COFACTOR_DERIVE:
            return RpcParamForm::ecdh1;
        default:
            return RpcParamForm::unknown;
    }
}

CK_RV rpcMechanismParamEncode(const CK_MECHANISM& mechanism, RpcBuffer& out) {
    RpcParamForm form = rpcMechanismParamForm(mechanism.mechanism);
    // Such a pair would make addRaw copy from a null pointer.
    if (mechanism.pParameter == nullptr && mechanism.ulParameterLen != 0) {
        return CKR_MECHANISM_PARAM_INVALID;
    }
    bool encoded = false;
    if (form == RpcParamForm::bytes) {
        encoded = out.addRaw(mechanism.pParameter, mechanism.ulParameterLen);
    } else if (form != RpcParamForm::unknown) {
        encoded = encodeStructure(form, mechanism, out);
    }
    // Tested before `encoded`, because a failed append also makes that false and would pass for a
    // bad parameter.
    if (out.inError()) {
        return CKR_HOST_MEMORY;
    }
    return encoded ? CKR_OK : CKR_MECHANISM_PARAM_INVALID;
}

// The mechanism built here points into params_, first_ and second_, so it is good only while this
// object lives and until the next decode.
CK_RV RpcMechanism::decode(CK_MECHANISM_TYPE type, const unsigned char* bytes, uint64_t length) {
    mechanism_ = CK_MECHANISM{type, nullptr, 0};
    params_ = {};
    first_.clear();
    second_.clear();
    // The null array means no parameter, which is accepted for every type, known or not.
    if (bytes == nullptr) {
        return CKR_OK;
    }
    RpcParamForm form = rpcMechanismParamForm(type);
    if (form == RpcParamForm::bytes) {
        // The spare byte makes the vector allocate even for length 0, so an empty parameter keeps
        // a non-null pointer.
        first_.reserve(length + 1);
        first_.assign(bytes, bytes + length);
        mechanism_.pParameter = first_.data();
        mechanism_.ulParameterLen = length;
        return CKR_OK;
    }

    ParamReader in(bytes, length);
    // ulParameterLen becomes the size of the host's structure, not the received length: PSS takes
    // 24 bytes in the message but 12 in memory where CK_ULONG has 4 bytes.
    switch (form) {
        case RpcParamForm::ulong:
            params_.ulongValue = in.ulongValue();
            mechanism_.ulParameterLen = sizeof params_.ulongValue;
            break;
        case RpcParamForm::rsaPss:
            params_.pss.hashAlg = in.ulongValue();
            params_.pss.mgf = in.ulongValue();
            params_.pss.sLen = in.ulongValue();
            mechanism_.ulParameterLen = sizeof params_.pss;
            break;
        case RpcParamForm::rsaOaep: {
            params_.oaep.hashAlg = in.ulongValue();
            params_.oaep.mgf = in.ulongValue();
            params_.oaep.source = in.ulongValue();
            ByteString label = in.bytes(first_);
            params_.oaep.pSourceData = label.data;
            params_.oaep.ulSourceDataLen = label.length;
            mechanism_.ulParameterLen = sizeof params_.oaep;
            break;
        }
        case RpcParamForm::aesGcm: {
            ByteString iv = in.bytes(first_);
            params_.gcm.pIv = iv.data;
            params_.gcm.ulIvLen = iv.length;
            params_.gcm.ulIvBits = in.ulongValue();
            // Needs a second vector: reusing first_ would overwrite the bytes pIv points to.
            ByteString aad = in.bytes(second_);
            params_.gcm.pAAD = aad.data;
            params_.gcm.ulAADLen = aad.length;
            params_.gcm.ulTagBits = in.ulongValue();
            mechanism_.ulParameterLen = sizeof params_.gcm;
            break;
        }
        case RpcParamForm::aesCtr:
            params_.ctr.ulCounterBits = in.ulongValue();
            in.raw(params_.ctr.cb, sizeof params_.ctr.cb);
            mechanism_.ulParameterLen = sizeof params_.ctr;
            break;
        case RpcParamForm::ecdh1: {
            params_.ecdh.kdf = in.ulongValue();
            ByteString shared = in.bytes(first_);
            params_.ecdh.pSharedData = shared.data;
            params_.ecdh.ulSharedDataLen = shared.length;
            ByteString publicData = in.bytes(second_);
            params_.ecdh.pPublicData = publicData.data;
            params_.ecdh.ulPublicDataLen = publicData.length;
            mechanism_.ulParameterLen = sizeof params_.ecdh;
            break;
        }
        case RpcParamForm::bytes:
        case RpcParamForm::unknown:
            break;
    }
    // The cases above have already set a length and perhaps some fields, so the mechanism is put
    // back to one without a parameter before the error is returned.
    if (form == RpcParamForm::unknown || !in.complete()) {
        mechanism_ = CK_MECHANISM{type, nullptr, 0};
        return CKR_MECHANISM_PARAM_INVALID;
    }
    // Set only after the check, so a half-read structure is never reachable through the mechanism.
    mechanism_.pParameter = &params_;
    return CKR_OK;
}

}  // namespace hsmproxy
