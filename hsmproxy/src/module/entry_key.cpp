// Key generation, wrapping, derivation and random numbers.
#include <algorithm>

#include "entry_points.h"
#include "entry_support.h"
#include "hsmproxy/rpc/protocol.h"

namespace hsmproxy {

CK_RV rpc_C_GenerateKey(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism,
                        CK_ATTRIBUTE_PTR templ, CK_ULONG count, CK_OBJECT_HANDLE_PTR key) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_GenerateKey");
    return forward_call(
        RPC_CALL_C_GenerateKey,
        [&](rpc_message& request) {
            return all_of([&] { return written(request.write_ulong(session)); },
                          [&] { return request.write_mechanism(mechanism); },
                          [&] { return write_template(request, templ, count); });
        },
        [&](rpc_message& response) { return read_ulong_into(response, key); });
}

CK_RV rpc_C_GenerateKeyPair(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism,
                            CK_ATTRIBUTE_PTR public_key_template,
                            CK_ULONG public_key_attribute_count,
                            CK_ATTRIBUTE_PTR private_key_template,
                            CK_ULONG private_key_attribute_count, CK_OBJECT_HANDLE_PTR public_key,
                            CK_OBJECT_HANDLE_PTR private_key) {
    constexpr const char* kName = "rpc_C_GenerateKeyPair";
    HSMPROXY_REQUIRE_INITIALIZED(kName);
    if (session == CK_INVALID_HANDLE) {
        return check_failed("session != CK_INVALID_HANDLE", kName, CKR_SESSION_HANDLE_INVALID);
    }
    HSMPROXY_REQUIRE(mechanism != nullptr, "mechanism", kName);
    HSMPROXY_REQUIRE(public_key_template != nullptr, "pub_template", kName);
    HSMPROXY_REQUIRE(private_key_template != nullptr, "priv_template", kName);
    HSMPROXY_REQUIRE(public_key != nullptr, "pub_key", kName);
    HSMPROXY_REQUIRE(private_key != nullptr, "priv_key", kName);
    return forward_call(
        RPC_CALL_C_GenerateKeyPair,
        [&](rpc_message& request) {
            return all_of([&] { return written(request.write_ulong(session)); },
                          [&] { return request.write_mechanism(mechanism); },
                          [&] {
                              return write_template(request, public_key_template,
                                                    public_key_attribute_count);
                          },
                          [&] {
                              return write_template(request, private_key_template,
                                                    private_key_attribute_count);
                          });
        },
        [&](rpc_message& response) {
            return all_of([&] { return read_ulong_into(response, public_key); },
                          [&] { return read_ulong_into(response, private_key); });
        });
}

CK_RV rpc_C_WrapKey(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism,
                    CK_OBJECT_HANDLE wrapping_key, CK_OBJECT_HANDLE key, CK_BYTE_PTR wrapped_key,
                    CK_ULONG_PTR wrapped_key_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_WrapKey");
    return forward_call(
        RPC_CALL_C_WrapKey,
        [&](rpc_message& request) {
            return all_of(
                [&] { return written(request.write_ulong(session)); },
                [&] { return request.write_mechanism(mechanism); },
                [&] {
                    return written(request.write_ulong(wrapping_key) && request.write_ulong(key) &&
                                   request.write_byte_buffer(wrapped_key, wrapped_key_len));
                });
        },
        [&](rpc_message& response) { return read_output(response, wrapped_key, wrapped_key_len); });
}

CK_RV rpc_C_UnwrapKey(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism,
                      CK_OBJECT_HANDLE unwrapping_key, CK_BYTE_PTR wrapped_key,
                      CK_ULONG wrapped_key_len, CK_ATTRIBUTE_PTR templ, CK_ULONG attribute_count,
                      CK_OBJECT_HANDLE_PTR key) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_UnwrapKey");
    return forward_call(
        RPC_CALL_C_UnwrapKey,
        [&](rpc_message& request) {
            return all_of([&] { return written(request.write_ulong(session)); },
                          [&] { return request.write_mechanism(mechanism); },
                          [&] { return written(request.write_ulong(unwrapping_key)); },
                          [&] { return write_input(request, wrapped_key, wrapped_key_len); },
                          [&] { return write_template(request, templ, attribute_count); });
        },
        [&](rpc_message& response) { return read_ulong_into(response, key); });
}

CK_RV rpc_C_DeriveKey(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism,
                      CK_OBJECT_HANDLE base_key, CK_ATTRIBUTE_PTR templ, CK_ULONG attribute_count,
                      CK_OBJECT_HANDLE_PTR key) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_DeriveKey");
    return forward_call(
        RPC_CALL_C_DeriveKey,
        [&](rpc_message& request) {
            return all_of([&] { return written(request.write_ulong(session)); },
                          [&] { return request.write_mechanism(mechanism); },
                          [&] { return written(request.write_ulong(base_key)); },
                          [&] { return write_template(request, templ, attribute_count); });
        },
        [&](rpc_message& response) { return read_ulong_into(response, key); });
}

CK_RV rpc_C_SeedRandom(CK_SESSION_HANDLE session, CK_BYTE_PTR seed, CK_ULONG seed_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_SeedRandom");
    return forward_data_in<RPC_CALL_C_SeedRandom>(session, seed, seed_len);
}

CK_RV rpc_C_GenerateRandom(CK_SESSION_HANDLE session, CK_BYTE_PTR random_data,
                           CK_ULONG random_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_GenerateRandom");
    HSMPROXY_REQUIRE(random_data != nullptr, "random_data", "rpc_C_GenerateRandom");
    // One frame carries a chunk; every chunk must come back whole, so that no part of the
    // caller's buffer keeps what it held.
    CK_ULONG done = 0;
    do {
        const CK_ULONG chunk = std::min<CK_ULONG>(random_len - done, kRpcRandomChunk);
        CK_ULONG length = chunk;
        CK_RV rv = forward_final<RPC_CALL_C_GenerateRandom>(session, random_data + done, &length);
        if (rv == CKR_OK && length != chunk) {
            rpc_log("invalid response from daemon: %lu random bytes for %lu",
                    static_cast<unsigned long>(length), static_cast<unsigned long>(chunk));
            rv = CKR_DEVICE_ERROR;
        }
        if (rv != CKR_OK) {
            return rv;
        }
        done += chunk;
    } while (done < random_len);
    return CKR_OK;
}

}  // namespace hsmproxy
