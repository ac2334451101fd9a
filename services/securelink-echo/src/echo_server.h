// The echo application: every data query is answered with its own payload.
#pragma once

#include "securelink/extserver.h"

class TCEchoServer : public TLyExtServer {
  public:
    TResult processQuery(TResult& status) override;
};
