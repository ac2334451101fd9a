// Identities made at test time: a demo CA and key containers whose certificates carry a chosen
// profile, as files in a temporary folder and as the Base64 texts the client settings take.
#pragma once

#include <string>

#include <pkicore/x509.h>

#include <democa.h>

struct TTestIdentity {
    std::string containerPath;
    std::string passwordPath;
    std::string password;
    std::string certificatePath;  // DER
    std::string containerBase64;  // the container image, protected with the password
    std::string certificateBase64;
    TLyX509 certificate;
};

class TTestPki {
  public:
    // The CA; folder must exist.
    explicit TTestPki(std::string folder);
    bool valid() const { return valid_; }
    const TDemoCa& ca() const { return ca_; }
    const std::string& folder() const { return folder_; }

    // A container "<name>.pfx" with a signature key and its certificate (profile -1: none)
    // and the CA's certificate. notAfterDays sets the end of validity.
    bool make(const std::string& name, int profile, TTestIdentity& out, long notAfterDays = 365);

  private:
    std::string folder_;
    TDemoCa ca_;
    bool valid_ = false;
};
