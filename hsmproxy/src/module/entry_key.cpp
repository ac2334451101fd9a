// Key generation, wrapping, derivation and random numbers.
#include <algorithm>

#include "entry_points.h"
#include "entry_support.h"
#include "hsmproxy/rpc/protocol.h"

namespace hsmproxy {

CK_RV rpc_C_GenerateKey(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism,
                        CK_ATTRIBUTE_PTR templ, CK_ULONG count, CK_OBJECT_HANDLE_PTR key) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_GenerateKey");
    return forwardCall(
        kRpcCall_C_GenerateKey,
        [&](RpcMessage& request) {
            return allOf([&] { return written(request.writeUlong(session)); },
                         [&] { return request.writeMechanism(mechanism); },
                         [&] { return writeTemplate(request, templ, count); });
        },
        [&](RpcMessage& response) { return readUlongInto(response, key); });
}

CK_RV rpc_C_GenerateKeyPair(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism,
                            CK_ATTRIBUTE_PTR publicKeyTemplate, CK_ULONG publicKeyAttributeCount,
                            CK_ATTRIBUTE_PTR privateKeyTemplate, CK_ULONG privateKeyAttributeCount,
                            CK_OBJECT_HANDLE_PTR publicKey, CK_OBJECT_HANDLE_PTR privateKey) {
    constexpr const char* kName = "rpc_C_GenerateKeyPair";
    HSMPROXY_REQUIRE_INITIALIZED(kName);
    if (session == CK_INVALID_HANDLE) {
        return checkFailed("session != CK_INVALID_HANDLE", kName, CKR_SESSION_HANDLE_INVALID);
    }
    HSMPROXY_REQUIRE(mechanism != nullptr, "mechanism", kName);
    HSMPROXY_REQUIRE(publicKeyTemplate != nullptr, "pub_template", kName);
    HSMPROXY_REQUIRE(privateKeyTemplate != nullptr, "priv_template", kName);
    HSMPROXY_REQUIRE(publicKey != nullptr, "pub_key", kName);
    HSMPROXY_REQUIRE(privateKey != nullptr, "priv_key", kName);
    return forwardCall(
        kRpcCall_C_GenerateKeyPair,
        [&](RpcMessage& request) {
            return allOf(
                [&] { return written(request.writeUlong(session)); },
                [&] { return request.writeMechanism(mechanism); },
                [&] { return writeTemplate(request, publicKeyTemplate, publicKeyAttributeCount); },
                [&] {
                    return writeTemplate(request, privateKeyTemplate, privateKeyAttributeCount);
                });
        },
        [&](RpcMessage& response) {
            return allOf([&] { return readUlongInto(response, publicKey); },
                         [&] { return readUlongInto(response, privateKey); });
        });
}

CK_RV rpc_C_WrapKey(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism,
                    CK_OBJECT_HANDLE wrappingKey, CK_OBJECT_HANDLE key, CK_BYTE_PTR wrappedKey,
                    CK_ULONG_PTR wrappedKeyLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_WrapKey");
    return forwardCall(
        kRpcCall_C_WrapKey,
        [&](RpcMessage& request) {
            return allOf([&] { return written(request.writeUlong(session)); },
                         [&] { return request.writeMechanism(mechanism); },
                         [&] {
                             return written(request.writeUlong(wrappingKey) &&
                                            request.writeUlong(key) &&
                                            request.writeByteBuffer(wrappedKey, wrappedKeyLen));
                         });
        },
        [&](RpcMessage& response) { return readOutput(response, wrappedKey, wrappedKeyLen); });
}

CK_RV rpc_C_UnwrapKey(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism,
                      CK_OBJECT_HANDLE unwrappingKey, CK_BYTE_PTR wrappedKey,
                      CK_ULONG wrappedKeyLen, CK_ATTRIBUTE_PTR templ, CK_ULONG attributeCount,
                      CK_OBJECT_HANDLE_PTR key) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_UnwrapKey");
    return forwardCall(
        kRpcCall_C_UnwrapKey,
        [&](RpcMessage& request) {
            return allOf([&] { return written(request.writeUlong(session)); },
                         [&] { return request.writeMechanism(mechanism); },
                         [&] { return written(request.writeUlong(unwrappingKey)); },
                         [&] { return writeInput(request, wrappedKey, wrappedKeyLen); },
                         [&] { return writeTemplate(request, templ, attributeCount); });
        },
        [&](RpcMessage& response) { return readUlongInto(response, key); });
}

CK_RV rpc_C_DeriveKey(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism,
                      CK_OBJECT_HANDLE baseKey, CK_ATTRIBUTE_PTR templ, CK_ULONG attributeCount,
                      CK_OBJECT_HANDLE_PTR key) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_DeriveKey");
    return forwardCall(
        kRpcCall_C_DeriveKey,
        [&](RpcMessage& request) {
            return allOf([&] { return written(request.writeUlong(session)); },
                         [&] { return request.writeMechanism(mechanism); },
                         [&] { return written(request.writeUlong(baseKey)); },
                         [&] { return writeTemplate(request, templ, attributeCount); });
        },
        [&](RpcMessage& response) { return readUlongInto(response, key); });
}

CK_RV rpc_C_SeedRandom(CK_SESSION_HANDLE session, CK_BYTE_PTR seed, CK_ULONG seedLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_SeedRandom");
    return forwardDataIn<kRpcCall_C_SeedRandom>(session, seed, seedLen);
}

CK_RV rpc_C_GenerateRandom(CK_SESSION_HANDLE session, CK_BYTE_PTR randomData, CK_ULONG randomLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_GenerateRandom");
    HSMPROXY_REQUIRE(randomData != nullptr, "random_data", "rpc_C_GenerateRandom");
    // One frame carries a chunk; every chunk must come back whole, so that no part of the
    // caller's buffer keeps what it held.
    CK_ULONG done = 0;
    do {
        const CK_ULONG chunk = std::min<CK_ULONG>(randomLen - done, kRpcRandomChunk);
        CK_ULONG length = chunk;
        CK_RV rv = forwardFinal<kRpcCall_C_GenerateRandom>(session, randomData + done, &length);
        if (rv == CKR_OK && length != chunk) {
            rpcLog("invalid response from daemon: %lu random bytes for %lu",
                   static_cast<unsigned long>(length), static_cast<unsigned long>(chunk));
            rv = CKR_DEVICE_ERROR;
        }
        if (rv != CKR_OK) {
            return rv;
        }
        done += chunk;
    } while (done < randomLen);
    return CKR_OK;
}

}  // namespace hsmproxy
