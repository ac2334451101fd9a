// General purpose, slot and token management calls.
#include <cstring>

#include "call_handlers.h"
#include "hsmproxy/rpc/protocol.h"
#include "log.h"

namespace hsmproxyd {

// Serves the PKCS #11 calls about the library, its slots and its tokens. A handler reads its
// arguments from call.in in a fixed order and ends with call.complete(); when a read or that check
// fails, it answers malformed() and the module is never called. Results go to call.out field by
// field, so the order of reads and writes is the wire format and must change on both sides
// together. Here the identifier's length is compared before its bytes, which keeps memcmp within
// what was received.
CK_RV handle_C_Initialize(CallContext& call) {
    hsmproxy::RpcByteView identifier;
    if (!call.in.readByteArrayView(identifier) || !call.complete()) {
        return call.malformed();
    }
    if (!identifier.present || identifier.length != hsmproxy::kRpcProtocolIdentifier.size() ||
        std::memcmp(identifier.data, hsmproxy::kRpcProtocolIdentifier.data(),
                    hsmproxy::kRpcProtocolIdentifier.size()) != 0) {
        logMessage(LogLevel::warning, "C_Initialize with an unknown protocol identifier");
        return call.malformed();
    }
    return call.module().initialize();
}

// Goes through call.module(), as handle_C_Initialize does, while the other handlers call the
// function list from call.f() directly.
CK_RV handle_C_Finalize(CallContext& call) {
    if (!call.complete()) {
        return call.malformed();
    }
    return call.module().finalize();
}

CK_RV handle_C_GetInfo(CallContext& call) {
    if (!call.complete()) {
        return call.malformed();
    }
    CK_INFO info{};
    if (const CK_RV rv = call.f().C_GetInfo(&info); rv != CKR_OK) {
        return rv;
    }
    call.out.writeVersion(info.cryptokiVersion);
    // Cryptoki text fields are padded with blanks and have no terminating null, so the width has
    // to go along; sizeof gives it because the fields are arrays inside the structure.
    call.out.writeSpaceString(info.manufacturerID, sizeof info.manufacturerID);
    call.out.writeUlong(info.flags);
    call.out.writeSpaceString(info.libraryDescription, sizeof info.libraryDescription);
    call.out.writeVersion(info.libraryVersion);
    return call.written();
}

CK_RV handle_C_GetSlotList(CallContext& call) {
    CK_BYTE tokenPresent = 0;
    CK_ULONG capacity = 0;
    if (!call.in.readByte(tokenPresent) || !call.in.readUlongBuffer(capacity) || !call.complete()) {
        return call.malformed();
    }
    // The lambda keeps the Cryptoki list convention: with a null `slots` the module only reports
    // how many there are, otherwise `count` carries the capacity in and the number of entries out.
    // produceUlongs supplies both pointers.
    return call.produceUlongs(capacity, [&](CK_ULONG* slots, CK_ULONG* count) {
        return call.f().C_GetSlotList(tokenPresent, slots, count);
    });
}

CK_RV handle_C_GetSlotInfo(CallContext& call) {
    CK_SLOT_ID slot = 0;
    if (!call.in.readUlong(slot) || !call.complete()) {
        return call.malformed();
    }
    CK_SLOT_INFO info{};
    if (const CK_RV rv = call.f().C_GetSlotInfo(slot, &info); rv != CKR_OK) {
        return rv;
    }
    call.out.writeSpaceString(info.slotDescription, sizeof info.slotDescription);
    call.out.writeSpaceString(info.manufacturerID, sizeof info.manufacturerID);
    call.out.writeUlong(info.flags);
    call.out.writeVersion(info.hardwareVersion);
    call.out.writeVersion(info.firmwareVersion);
    return call.written();
}

CK_RV handle_C_GetTokenInfo(CallContext& call) {
    CK_SLOT_ID slot = 0;
    if (!call.in.readUlong(slot) || !call.complete()) {
        return call.malformed();
    }
    CK_TOKEN_INFO info{};
    if (const CK_RV rv = call.f().C_GetTokenInfo(slot, &info); rv != CKR_OK) {
        return rv;
    }
    auto& out = call.out;
    out.writeSpaceString(info.label, sizeof info.label);
    out.writeSpaceString(info.manufacturerID, sizeof info.manufacturerID);
    out.writeSpaceString(info.model, sizeof info.model);
    out.writeSpaceString(info.serialNumber, sizeof info.serialNumber);
    // These eleven values go out in the order of the CK_TOKEN_INFO fields, without names or tags,
    // so a value added, dropped or moved would shift the ones after it. Special values such as
    // CK_UNAVAILABLE_INFORMATION pass through unchanged.
    for (const CK_ULONG value :
         {info.flags, info.ulMaxSessionCount, info.ulSessionCount, info.ulMaxRwSessionCount,
          info.ulRwSessionCount, info.ulMaxPinLen, info.ulMinPinLen, info.ulTotalPublicMemory,
          info.ulFreePublicMemory, info.ulTotalPrivateMemory, info.ulFreePrivateMemory}) {
        out.writeUlong(value);
    }
    out.writeVersion(info.hardwareVersion);
    out.writeVersion(info.firmwareVersion);
    out.writeSpaceString(info.utcTime, sizeof info.utcTime);
    return call.written();
}

CK_RV handle_C_GetMechanismList(CallContext& call) {
    CK_SLOT_ID slot = 0;
    CK_ULONG capacity = 0;
    if (!call.in.readUlong(slot) || !call.in.readUlongBuffer(capacity) || !call.complete()) {
        return call.malformed();
    }
    return call.produceUlongs(capacity, [&](CK_ULONG* mechanisms, CK_ULONG* count) {
        return call.f().C_GetMechanismList(slot, mechanisms, count);
    });
}

CK_RV handle_C_GetMechanismInfo(CallContext& call) {
    CK_SLOT_ID slot = 0;
    CK_MECHANISM_TYPE type = 0;
    if (!call.in.readUlong(slot) || !call.in.readUlong(type) || !call.complete()) {
        return call.malformed();
    }
    CK_MECHANISM_INFO info{};
    if (const CK_RV rv = call.f().C_GetMechanismInfo(slot, type, &info); rv != CKR_OK) {
        return rv;
    }
    call.out.writeUlong(info.ulMinKeySize);
    call.out.writeUlong(info.ulMaxKeySize);
    call.out.writeUlong(info.flags);
    return call.written();
}

CK_RV handle_C_InitToken(CallContext& call) {
    CK_SLOT_ID slot = 0;
    hsmproxy::RpcByteView pin;
    const CK_UTF8CHAR* label = nullptr;
    // C_InitToken takes no length for the label: the standard fixes it at 32 blank-padded bytes,
    // and the module reads that many. The 32 given to the read must therefore stay in step with
    // it.
    if (!call.in.readUlong(slot) || !call.in.readByteArrayView(pin) ||
        !call.in.readSpaceStringView(label, 32) || !call.complete()) {
        return call.malformed();
    }
    // The casts are there because Cryptoki declares its input pointers without const.
    return call.f().C_InitToken(slot, const_cast<CK_UTF8CHAR*>(pin.data), pin.length,
                                const_cast<CK_UTF8CHAR*>(label));
}

CK_RV handle_C_WaitForSlotEvent(CallContext& call) {
    CK_FLAGS flags = 0;
    if (!call.in.readUlong(flags) || !call.complete()) {
        return call.malformed();
    }
    CK_SLOT_ID slot = 0;
    // Unless `flags` holds CKF_DONT_BLOCK, this waits until a slot event comes and keeps the
    // calling thread that long. The last parameter is reserved by the standard and must be null.
    const CK_RV rv = call.f().C_WaitForSlotEvent(flags, &slot, nullptr);
    return call.writeUlongResult(rv, slot);
}

}  // namespace hsmproxyd
