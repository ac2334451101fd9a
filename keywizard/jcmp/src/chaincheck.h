// The check of a chain that came from the service before anything of it is trusted or stored:
// its path must end in one of the configured trusted roots, never in a root the reply carries.
#pragma once

#include "baselib/result.h"
#include "baselib/types.h"

class TCXCertsChain;
class TLyX509List;

struct TCChainVerdict {
    TResult code = 0;
    TCString message;  // translated; empty on success
};

// id names the chain in the message (the object id it was loaded under).
TCChainVerdict checkServiceChain(TCXCertsChain& chain, const TLyX509List& trustedRoots,
                                 const TCString& id);
