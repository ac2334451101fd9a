#include "request_dispatcher.h"

#include "call_handlers.h"
#include "log.h"

namespace hsmproxyd {

bool RequestDispatcher::handle(hsmproxy::RpcMessage& request, hsmproxy::RpcMessage& response) {
    CallScratch scratch;
    return handle(request, response, scratch);
}

bool RequestDispatcher::handle(hsmproxy::RpcMessage& request, hsmproxy::RpcMessage& response,
                               CallScratch& scratch) {
    if (!hsmproxy::rpcMessageParse(request, hsmproxy::kRpcRequest)) {
        logMessage(LogLevel::warning, "invalid request: bad header");
        hsmproxy::rpcMessagePrepareError(response, CKR_DEVICE_ERROR);
        return false;
    }
    const auto& call = hsmproxy::kRpcCallTable[request.callId];
    logMessage(LogLevel::debug, "call %s", call.name);
    CallContext context(module_, request, response, maxFrameSize_, scratch);
    CK_RV rv = CKR_HOST_MEMORY;
    if (hsmproxy::rpcMessagePrepare(response, request.callId, hsmproxy::kRpcResponse)) {
        const auto inModule = module_.enterCall(request.callId);
        rv = callHandlers()[request.callId](context);
    }
    if (context.isMalformed()) {
        logMessage(LogLevel::warning, "invalid request: %s does not decode", call.name);
    }
    if (rv == CKR_OK && response.buffer.used() > maxFrameSize_) {
        // Never a frame the module would refuse, nor a part of the answer.
        logMessage(LogLevel::warning, "%s: the response exceeds the %u byte frame limit", call.name,
                   static_cast<unsigned>(maxFrameSize_));
        rv = CKR_DEVICE_MEMORY;
    }
    if (rv != CKR_OK) {
        hsmproxy::rpcMessagePrepareError(response, rv);
    }
    return !context.isMalformed();
}

}  // namespace hsmproxyd
