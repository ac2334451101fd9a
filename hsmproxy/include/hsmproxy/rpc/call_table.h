// kRpcCallTable: the 68 calls of the protocol, one row per call id, with the signature letters
// of the request and of a successful response ("" = no fields). Row 0, "ERROR", stands for the
// error response (call id 0, then one `u` holding the PKCS#11 return value, never 0).
//
// Signature alphabet: u = 64-bit big-endian, y = byte, v = version (2 bytes), s = space-padded
// string (byte array of a fixed length), ay = byte array with a present/valid byte, fy = output
// buffer description, fu = output ulong-array capacity, au = ulong array, aA = attribute array,
// fA = attribute buffer description, M = mechanism. See message.h for each layout. The rows
// come from call_list.h.
#pragma once

#include <cstdint>

#include "hsmproxy/rpc/call_list.h"

namespace hsmproxy {

enum RpcCallId : uint32_t {
    kRpcCallError = 0,
#define HSMPROXY_RPC_CALL_ID(id, name, request, response, shape) kRpcCall_##name = id,
    HSMPROXY_RPC_CALLS(HSMPROXY_RPC_CALL_ID)
#undef HSMPROXY_RPC_CALL_ID
        kRpcCallMax = kRpcCall_C_GenerateRandom,
};

// The common forms of call (call_list.h).
enum class RpcCallShape { custom, handle, sessionHandle, input, transform, output, keyedInit };

struct RpcCall {
    uint32_t id;
    const char* name;
    const char* request;
    const char* response;
    RpcCallShape shape;
};

inline constexpr uint32_t kRpcCallCount = kRpcCallMax + 1;

inline constexpr RpcCall kRpcCallTable[kRpcCallCount] = {
    {0, "ERROR", nullptr, nullptr, RpcCallShape::custom},
#define HSMPROXY_RPC_CALL_ROW(id, name, request, response, shape) \
    {id, #name, request, response, RpcCallShape::shape},
    HSMPROXY_RPC_CALLS(HSMPROXY_RPC_CALL_ROW)
#undef HSMPROXY_RPC_CALL_ROW
};

}  // namespace hsmproxy
