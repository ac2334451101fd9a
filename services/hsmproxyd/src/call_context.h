// What one call's handler works with: the parsed request, the response being written, the module,
// and the scratch space reused from call to call on the connection.
//
// A handler reads its request fields, calls `complete()` (the request must end there), calls the
// module and writes the response fields. It returns the module's result; anything but CKR_OK
// becomes an error response. A request that does not decode makes the handler return
// `malformed()`, which ends the connection after the error response.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "hsmproxy/rpc/message.h"
#include "hsmproxy/rpc/protocol.h"
#include "module_state.h"

namespace hsmproxyd {

// Output space that a connection's calls reuse, so a warm connection allocates nothing per call.
struct CallScratch {
    std::vector<CK_BYTE> bytes;
    std::vector<CK_ULONG> ulongs;
};

class CallContext {
  public:
    CallContext(ModuleState& module, hsmproxy::RpcMessage& request, hsmproxy::RpcMessage& response,
                std::uint32_t maxFrameSize, CallScratch& scratch)
        : in(request),
          out(response),
          module_(module),
          maxFrameSize_(maxFrameSize),
          scratch_(scratch) {}

    CK_FUNCTION_LIST& f() const { return *module_.functions(); }
    std::uint32_t maxFrameSize() const { return maxFrameSize_; }
    // The most output bytes that one response frame carries.
    std::uint32_t maxOutputBytes() const { return hsmproxy::rpcMaxOutputBytes(maxFrameSize_); }
    ModuleState& module() const { return module_; }

    CK_RV malformed() {
        malformed_ = true;
        return CKR_DEVICE_ERROR;
    }
    bool isMalformed() const { return malformed_; }
    // True when every byte of the request has been read.
    bool complete() const { return !in.buffer.inError() && in.parsed == in.buffer.used(); }
    // CKR_OK, or CKR_HOST_MEMORY when the response could not be written.
    CK_RV written() const { return out.buffer.inError() ? CKR_HOST_MEMORY : CKR_OK; }

    // An `ay` output described by `fy`: runs `invoke(buffer, &length)` on a buffer of the
    // caller's size (null for a length query) and writes the bytes, or the needed length when the
    // caller asked for it or the buffer was too small.
    template <typename Invoke>
    CK_RV produceBytes(const hsmproxy::RpcOutputBuffer& output, Invoke&& invoke);

    // An `au` output described by `fu`, for the list calls: capacity 0 asks for the count.
    template <typename Invoke>
    CK_RV produceUlongs(CK_ULONG capacity, Invoke&& invoke);

    // Reads an `M` field. A parameter that cannot be taken back is the caller's error
    // (CKR_MECHANISM_PARAM_INVALID), not a broken request.
    bool readMechanism(hsmproxy::RpcMechanism& mechanism, CK_RV& rv);
    // The session and the mechanism that open most calls with a mechanism.
    bool readSessionAndMechanism(CK_SESSION_HANDLE& session, hsmproxy::RpcMechanism& mechanism,
                                 CK_RV& rv);
    // A `u` response holding `value` when the module succeeded.
    CK_RV writeUlongResult(CK_RV rv, CK_ULONG value);

    // Room for `count` ulongs, bounded by what a response frame can hold.
    CK_ULONG* ulongScratch(CK_ULONG& count);

    hsmproxy::RpcMessage& in;
    hsmproxy::RpcMessage& out;

  private:
    ModuleState& module_;
    std::uint32_t maxFrameSize_;
    bool malformed_ = false;
    CallScratch& scratch_;
};

template <typename Invoke>
CK_RV CallContext::produceBytes(const hsmproxy::RpcOutputBuffer& output, Invoke&& invoke) {
    // No response can carry more than a frame, so the module gets at most what fits in one. An
    // output that would need more cannot be answered: a code, never a part of it.
    const CK_ULONG limit = maxOutputBytes();
    const bool capped = output.length > limit;
    CK_ULONG length = capped ? limit : output.length;
    CK_BYTE* buffer = nullptr;
    if (!output.bufferNull) {
        scratch_.bytes.resize(std::max<CK_ULONG>(length, 1));
        buffer = scratch_.bytes.data();
    }
    const CK_RV rv = invoke(buffer, &length);
    if (rv == CKR_BUFFER_TOO_SMALL && capped) {
        return CKR_DEVICE_MEMORY;
    }
    if (rv == CKR_BUFFER_TOO_SMALL || (rv == CKR_OK && buffer == nullptr)) {
        out.writeByteArray(nullptr, length);
        return written();
    }
    if (rv != CKR_OK) {
        return rv;
    }
    out.writeByteArray(buffer, length);
    return written();
}

template <typename Invoke>
CK_RV CallContext::produceUlongs(CK_ULONG capacity, Invoke&& invoke) {
    CK_ULONG count = capacity;
    CK_ULONG* array = capacity == 0 ? nullptr : ulongScratch(count);
    const CK_RV rv = invoke(array, &count);
    if (rv == CKR_BUFFER_TOO_SMALL || (rv == CKR_OK && array == nullptr && count > 0)) {
        out.writeUlongArray(nullptr, count);
        return written();
    }
    if (rv != CKR_OK) {
        return rv;
    }
    // An empty list is valid whatever the caller's array.
    out.writeUlongArray(array != nullptr ? array : ulongScratch(count), count);
    return written();
}

}  // namespace hsmproxyd
