// The control channel between the listener process and a worker: a SOCK_SEQPACKET socket pair
// on which the listener hands over client connections (SCM_RIGHTS) and the worker reports that it
// has been idle, so that it can be retired without losing a connection in flight.
#pragma once

#include <cstdint>

#include "unique_fd.h"

namespace hsmproxyd {

// The worker's end of the control channel, as the listener passes it.
inline constexpr int kWorkerControlFd = 3;

enum class ControlKind : std::uint32_t {
    connection = 1,  // listener -> worker, carries one descriptor
    retire = 2,      // listener -> worker: no more connections will come
    idle = 3,        // worker -> listener, with the number of connections received so far
};

struct ControlMessage {
    ControlKind kind;
    std::uint32_t received;
};

bool sendControl(int channel, ControlMessage message, int passedFd = -1);

// False on end of channel or error; `passedFd` is set when a descriptor came along.
bool receiveControl(int channel, ControlMessage& message, UniqueFd& passedFd);

}  // namespace hsmproxyd
