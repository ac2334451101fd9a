/*
 * Derives a gate's places from the online processor count: 8 with a share of 4 give 2, one
 * processor gives 0.
 */
#include "hsmproxy/rpc/poll_gate.h"

#include <unistd.h>

#include <algorithm>

namespace hsmproxy {
namespace {

int placesFor(int share) {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online < 2 ? 0 : std::max(1, static_cast<int>(online / share));
}

}  // namespace

RpcPollGate::RpcPollGate(int share) : places_(placesFor(share)) {}

}  // namespace hsmproxy
