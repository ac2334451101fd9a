#include "hsmproxy/rpc/poll_gate.h"

#include <unistd.h>

#include <algorithm>

namespace hsmproxy {
namespace {

int places_for(int share) {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online < 2 ? 0 : std::max(1, static_cast<int>(online / share));
}

}  // namespace

rpc_poll_gate::rpc_poll_gate(int share) : places_(places_for(share)) {}

}  // namespace hsmproxy
