#include "connection_server.h"

#include "frame_channel.h"
#include "log.h"

namespace hsmproxyd {

void serveConnection(int socket, RequestDispatcher& dispatcher, std::uint32_t maxFrameSize,
                     std::chrono::microseconds spin, hsmproxy::RpcPollGate& spinGate) {
    hsmproxy::RpcMessage request;
    hsmproxy::RpcMessage response;
    if (!request.init(hsmproxy::rpcDefaultAllocator) ||
        !response.init(hsmproxy::rpcDefaultAllocator)) {
        logMessage(LogLevel::error, "out of memory for a connection's messages");
        return;
    }
    FrameChannel channel(socket, maxFrameSize, spin, spinGate);
    CallScratch scratch;
    for (;;) {
        switch (channel.receive(request.buffer, request.callId)) {
            case FrameStatus::frame:
                break;
            case FrameStatus::closed:
                return;
            case FrameStatus::oversized:
                // The body is not read, so the stream cannot go on after the answer.
                logMessage(LogLevel::warning, "request frame above the %u byte limit",
                           static_cast<unsigned>(maxFrameSize));
                hsmproxy::rpcMessagePrepareError(response, CKR_DEVICE_ERROR);
                channel.send(response.buffer);
                return;
            case FrameStatus::truncated:
                logMessage(LogLevel::warning, "connection closed in the middle of a frame");
                return;
            case FrameStatus::failed:
                logMessage(LogLevel::info, "connection failed while receiving");
                return;
        }
        const bool goOn = dispatcher.handle(request, response, scratch);
        if (!channel.send(response.buffer) || !goOn) {
            return;
        }
    }
}

}  // namespace hsmproxyd
