// The CA administration test service's server: answers the administration queries from its
// store and renews keys through the local demo CA. Data queries come through processQuery, the
// notification-kind queries of the interface (0x2000xx) through processClientQuery; both only
// from authenticated connections.
#pragma once

#include <democa.h>

#include <securelink/extserver.h>

#include "casadmstore.h"

class TCasAdmServer : public TLyExtServer {
  public:
    TCasAdmServer(TCCasAdmStore& store, const TDemoCa& ca);
    ~TCasAdmServer() override;

    TResult processQuery(TResult& status) override;
    TResult processClientQuery(TCVerdanSocketQuery* request, TCVerdanSocketQuery* answer) override;

  private:
    // The request in inStream, the answer's payload into outStream; the query's result.
    TResult serve(std::uint32_t code);
    TResult serveStatus(std::uint32_t code);
    TResult serveObjects(std::uint32_t code);
    TResult renewKeys();
    TCString statusPage();

    TCCasAdmStore& store_;
    const TDemoCa& ca_;
    std::uint32_t startTime_;
};
