// Serves one request message: checks its header, runs the call's handler on the module and
// leaves the response (a call's own or an error response) in the response message.
#pragma once

#include <cstdint>

#include "call_context.h"
#include "hsmproxy/rpc/message.h"
#include "module_state.h"

namespace hsmproxyd {

class RequestDispatcher {
  public:
    RequestDispatcher(ModuleState& module, std::uint32_t maxFrameSize)
        : module_(module), maxFrameSize_(maxFrameSize) {}

    // False when the connection must end once the response has been sent: the request did not
    // decode, so the peer does not speak this protocol.
    bool handle(hsmproxy::RpcMessage& request, hsmproxy::RpcMessage& response,
                CallScratch& scratch);
    // The same with scratch space for this request only.
    bool handle(hsmproxy::RpcMessage& request, hsmproxy::RpcMessage& response);

  private:
    ModuleState& module_;
    std::uint32_t maxFrameSize_;
};

}  // namespace hsmproxyd
