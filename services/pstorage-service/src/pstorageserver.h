// The protected storage service's server: answers the container queries of the storage client
// from the container store, to authenticated local clients whose handshake is signed by the one
// trusted storage client certificate.
#pragma once

#include <pkicore/x509.h>

#include <securelink/extserver.h>

#include "containerstore.h"

class TPStorageServer : public TLyExtServer {
  public:
    TPStorageServer(TCContainerStore& store, const TLyX509& clientCertificate);
    ~TPStorageServer() override;

    // Only local clients (kSrvErrAccessDenied otherwise).
    TResult checkClientRights(TCSIOServerClient* client, const TCClientLoginInfo& record) override;
    // Only the trusted storage client certificate, for its own key identifier.
    TResult getClientCertificate(const TCIdentifier* keyId, TLyX509* out) override;
    TResult processQuery(TResult& status) override;

  private:
    // One query: the request in inStream, the answer's payload into outStream; its result.
    TResult serve(std::uint32_t code);
    TResult readName(std::string& name);

    TCContainerStore& store_;
    TLyX509 clientCertificate_;
};
