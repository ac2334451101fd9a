// Which handler serves each call id: made from the call list, by each call's shape.
#include <array>

#include "call_handlers.h"

namespace hsmproxyd {

namespace {

using F = CK_FUNCTION_LIST;

#define HSMPROXYD_HANDLER_custom(name) &handle_##name
#define HSMPROXYD_HANDLER_handle(name) &handleUlongCall<&F::name>
#define HSMPROXYD_HANDLER_sessionHandle(name) &handleSessionUlongCall<&F::name>
#define HSMPROXYD_HANDLER_input(name) &handleInputCall<&F::name>
#define HSMPROXYD_HANDLER_transform(name) &handleTransformCall<&F::name>
#define HSMPROXYD_HANDLER_output(name) &handleOutputCall<&F::name>
#define HSMPROXYD_HANDLER_keyedInit(name) &handleKeyedInitCall<&F::name>

// Every id of the call list gets the handler of its shape, a custom one by its name: one that is
// not declared does not compile, one that is not written does not link.
constexpr std::array<CallHandler, hsmproxy::kRpcCallCount> makeHandlers() {
    std::array<CallHandler, hsmproxy::kRpcCallCount> handlers{};
#define HSMPROXYD_HANDLER(id, name, request, response, shape) \
    handlers[id] = HSMPROXYD_HANDLER_##shape(name);
    HSMPROXY_RPC_CALLS(HSMPROXYD_HANDLER)
#undef HSMPROXYD_HANDLER
    return handlers;
}

constexpr std::array<CallHandler, hsmproxy::kRpcCallCount> kHandlers = makeHandlers();

}  // namespace

const CallHandler* callHandlers() {
    return kHandlers.data();
}

}  // namespace hsmproxyd
