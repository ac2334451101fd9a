#include "hsmproxy/rpc/mechanism_param.h"

#include <cstring>

namespace hsmproxy {
namespace {

struct byte_string {
    unsigned char* data;
    CK_ULONG length;
};

bool add_bytes(rpc_buffer& out, const void* data, CK_ULONG length) {
    if (data == nullptr && length != 0) {
        return false;
    }
    return out.add_byte_array(static_cast<const unsigned char*>(data), length);
}

template <typename Params>
const Params* structure_of(const CK_MECHANISM& mechanism) {
    if (mechanism.pParameter == nullptr || mechanism.ulParameterLen != sizeof(Params)) {
        return nullptr;
    }
    return static_cast<const Params*>(mechanism.pParameter);
}

// Returns false when the structure points to data it does not have.
bool encode_structure(rpc_param_form form, const CK_MECHANISM& mechanism, rpc_buffer& out) {
    switch (form) {
        case rpc_param_form::ulong: {
            const auto* p = structure_of<CK_ULONG>(mechanism);
            return p != nullptr && out.add_uint64(*p);
        }
        case rpc_param_form::rsa_pss: {
            const auto* p = structure_of<CK_RSA_PKCS_PSS_PARAMS>(mechanism);
            return p != nullptr && out.add_uint64(p->hashAlg) && out.add_uint64(p->mgf) &&
                   out.add_uint64(p->sLen);
        }
        case rpc_param_form::rsa_oaep: {
            const auto* p = structure_of<CK_RSA_PKCS_OAEP_PARAMS>(mechanism);
            return p != nullptr && out.add_uint64(p->hashAlg) && out.add_uint64(p->mgf) &&
                   out.add_uint64(p->source) && add_bytes(out, p->pSourceData, p->ulSourceDataLen);
        }
        case rpc_param_form::aes_gcm: {
            const auto* p = structure_of<CK_GCM_PARAMS>(mechanism);
            return p != nullptr && add_bytes(out, p->pIv, p->ulIvLen) &&
                   out.add_uint64(p->ulIvBits) && add_bytes(out, p->pAAD, p->ulAADLen) &&
                   out.add_uint64(p->ulTagBits);
        }
        case rpc_param_form::aes_ctr: {
            const auto* p = structure_of<CK_AES_CTR_PARAMS>(mechanism);
            return p != nullptr && out.add_uint64(p->ulCounterBits) &&
                   out.add_raw(p->cb, sizeof p->cb);
        }
        case rpc_param_form::ecdh1: {
            const auto* p = structure_of<CK_ECDH1_DERIVE_PARAMS>(mechanism);
            return p != nullptr && out.add_uint64(p->kdf) &&
                   add_bytes(out, p->pSharedData, p->ulSharedDataLen) &&
                   add_bytes(out, p->pPublicData, p->ulPublicDataLen);
        }
        case rpc_param_form::bytes:
        case rpc_param_form::unknown:
            break;
    }
    return false;
}

// Reads the encoded parameter field by field; every read must succeed and use all bytes.
class param_reader {
  public:
    param_reader(const unsigned char* bytes, uint64_t length) {
        ok_ = buffer_.add_raw(bytes, length);
    }
    CK_ULONG ulong_value() {
        uint64_t value = 0;
        ok_ = ok_ && buffer_.get_uint64(offset_, value);
        return value;
    }
    // Copies the byte string into `storage`; null for the null array.
    byte_string bytes(std::vector<unsigned char>& storage) {
        const unsigned char* data = nullptr;
        uint64_t length = 0;
        ok_ = ok_ && buffer_.get_byte_array(offset_, data, length);
        if (!ok_ || data == nullptr) {
            return {nullptr, 0};
        }
        storage.reserve(length + 1);  // a present empty string keeps a non-null pointer
        storage.assign(data, data + length);
        return {storage.data(), length};
    }
    void raw(unsigned char* out, size_t length) {
        ok_ = ok_ && buffer_.used() - offset_ >= length;
        if (ok_) {
            std::memcpy(out, buffer_.data() + offset_, length);
            offset_ += length;
        }
    }
    bool complete() const { return ok_ && offset_ == buffer_.used(); }

  private:
    rpc_buffer buffer_;
    uint64_t offset_ = 0;
    bool ok_ = false;
};

}  // namespace

rpc_param_form rpc_mechanism_param_form(CK_MECHANISM_TYPE type) {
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
            return rpc_param_form::bytes;
        case CKM_SHA_1_HMAC_GENERAL:
        case CKM_SHA224_HMAC_GENERAL:
        case CKM_SHA256_HMAC_GENERAL:
        case CKM_SHA384_HMAC_GENERAL:
        case CKM_SHA512_HMAC_GENERAL:
        case CKM_AES_MAC_GENERAL:
        case CKM_AES_CMAC_GENERAL:
            return rpc_param_form::ulong;
        case CKM_RSA_PKCS_PSS:
        case CKM_SHA1_RSA_PKCS_PSS:
        case CKM_SHA224_RSA_PKCS_PSS:
        case CKM_SHA256_RSA_PKCS_PSS:
        case CKM_SHA384_RSA_PKCS_PSS:
        case CKM_SHA512_RSA_PKCS_PSS:
            return rpc_param_form::rsa_pss;
        case CKM_RSA_PKCS_OAEP:
            return rpc_param_form::rsa_oaep;
        case CKM_AES_GCM:
            return rpc_param_form::aes_gcm;
        case CKM_AES_CTR:
            return rpc_param_form::aes_ctr;
        case CKM_ECDH1_DERIVE:
        case CKM_ECDH1_COFACTOR_DERIVE:
            return rpc_param_form::ecdh1;
        default:
            return rpc_param_form::unknown;
    }
}

CK_RV rpc_mechanism_param_encode(const CK_MECHANISM& mechanism, rpc_buffer& out) {
    rpc_param_form form = rpc_mechanism_param_form(mechanism.mechanism);
    if (mechanism.pParameter == nullptr && mechanism.ulParameterLen != 0) {
        return CKR_MECHANISM_PARAM_INVALID;
    }
    bool encoded = false;
    if (form == rpc_param_form::bytes) {
        encoded = out.add_raw(mechanism.pParameter, mechanism.ulParameterLen);
    } else if (form != rpc_param_form::unknown) {
        encoded = encode_structure(form, mechanism, out);
    }
    if (out.in_error()) {
        return CKR_HOST_MEMORY;
    }
    return encoded ? CKR_OK : CKR_MECHANISM_PARAM_INVALID;
}

CK_RV rpc_mechanism::decode(CK_MECHANISM_TYPE type, const unsigned char* bytes, uint64_t length) {
    mechanism_ = CK_MECHANISM{type, nullptr, 0};
    params_ = {};
    first_.clear();
    second_.clear();
    if (bytes == nullptr) {
        return CKR_OK;
    }
    rpc_param_form form = rpc_mechanism_param_form(type);
    if (form == rpc_param_form::bytes) {
        first_.reserve(length + 1);
        first_.assign(bytes, bytes + length);
        mechanism_.pParameter = first_.data();
        mechanism_.ulParameterLen = length;
        return CKR_OK;
    }

    param_reader in(bytes, length);
    switch (form) {
        case rpc_param_form::ulong:
            params_.ulong_value = in.ulong_value();
            mechanism_.ulParameterLen = sizeof params_.ulong_value;
            break;
        case rpc_param_form::rsa_pss:
            params_.pss.hashAlg = in.ulong_value();
            params_.pss.mgf = in.ulong_value();
            params_.pss.sLen = in.ulong_value();
            mechanism_.ulParameterLen = sizeof params_.pss;
            break;
        case rpc_param_form::rsa_oaep: {
            params_.oaep.hashAlg = in.ulong_value();
            params_.oaep.mgf = in.ulong_value();
            params_.oaep.source = in.ulong_value();
            byte_string label = in.bytes(first_);
            params_.oaep.pSourceData = label.data;
            params_.oaep.ulSourceDataLen = label.length;
            mechanism_.ulParameterLen = sizeof params_.oaep;
            break;
        }
        case rpc_param_form::aes_gcm: {
            byte_string iv = in.bytes(first_);
            params_.gcm.pIv = iv.data;
            params_.gcm.ulIvLen = iv.length;
            params_.gcm.ulIvBits = in.ulong_value();
            byte_string aad = in.bytes(second_);
            params_.gcm.pAAD = aad.data;
            params_.gcm.ulAADLen = aad.length;
            params_.gcm.ulTagBits = in.ulong_value();
            mechanism_.ulParameterLen = sizeof params_.gcm;
            break;
        }
        case rpc_param_form::aes_ctr:
            params_.ctr.ulCounterBits = in.ulong_value();
            in.raw(params_.ctr.cb, sizeof params_.ctr.cb);
            mechanism_.ulParameterLen = sizeof params_.ctr;
            break;
        case rpc_param_form::ecdh1: {
            params_.ecdh.kdf = in.ulong_value();
            byte_string shared = in.bytes(first_);
            params_.ecdh.pSharedData = shared.data;
            params_.ecdh.ulSharedDataLen = shared.length;
            byte_string public_data = in.bytes(second_);
            params_.ecdh.pPublicData = public_data.data;
            params_.ecdh.ulPublicDataLen = public_data.length;
            mechanism_.ulParameterLen = sizeof params_.ecdh;
            break;
        }
        case rpc_param_form::bytes:
        case rpc_param_form::unknown:
            break;
    }
    if (form == rpc_param_form::unknown || !in.complete()) {
        mechanism_ = CK_MECHANISM{type, nullptr, 0};
        return CKR_MECHANISM_PARAM_INVALID;
    }
    mechanism_.pParameter = &params_;
    return CKR_OK;
}

}  // namespace hsmproxy
