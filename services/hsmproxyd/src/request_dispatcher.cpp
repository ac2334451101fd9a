#include "request_dispatcher.h"

#include "call_handlers.h"
#include "log.h"

namespace hsmproxyd {

bool RequestDispatcher::handle(hsmproxy::rpc_message& request, hsmproxy::rpc_message& response) {
    CallScratch scratch;
    return handle(request, response, scratch);
}

bool RequestDispatcher::handle(hsmproxy::rpc_message& request, hsmproxy::rpc_message& response,
                               CallScratch& scratch) {
    if (!hsmproxy::rpc_message_parse(request, hsmproxy::RPC_REQUEST)) {
        logMessage(LogLevel::warning, "invalid request: bad header");
        hsmproxy::rpc_message_prepare_error(response, CKR_DEVICE_ERROR);
        return false;
    }
    const auto& call = hsmproxy::rpc_call_table[request.call_id];
    logMessage(LogLevel::debug, "call %s", call.name);
    CallContext context(module_, request, response, maxFrameSize_, scratch);
    CK_RV rv = CKR_HOST_MEMORY;
    if (hsmproxy::rpc_message_prepare(response, request.call_id, hsmproxy::RPC_RESPONSE)) {
        const auto inModule = module_.enterCall(request.call_id);
        rv = callHandlers()[request.call_id](context);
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
        hsmproxy::rpc_message_prepare_error(response, rv);
    }
    return !context.isMalformed();
}

}  // namespace hsmproxyd
