// The listening socket that systemd hands over when it starts the daemon on its socket unit
// (LISTEN_PID, LISTEN_FDS: the protocol of sd_listen_fds(3)).
#pragma once

#include <optional>
#include <string>

namespace hsmproxyd {

// The first descriptor systemd passes.
inline constexpr int kFirstActivatedFd = 3;

// The handed-over socket's descriptor, or none when systemd passed none to this process (the
// variables name another process or are missing). Exactly one socket is served: more set `error`
// and give none. The variables are removed either way, so that the workers, which inherit the
// environment, never take the socket for theirs.
std::optional<int> takeActivatedSocket(std::string& error);

}  // namespace hsmproxyd
