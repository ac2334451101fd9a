// A small certification authority for demos and local services: a self-signed CA that issues
// the certificates of the demo containers and of requests.
#pragma once

#include <pkicore/osslptr.h>
#include <pkicore/x509.h>

#include <baselib/result.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

struct TDemoCertSpec {
    const X509_NAME* subject = nullptr;
    EVP_PKEY* publicKey = nullptr;
    long notBeforeSeconds = -3600;  // offsets from now
    long notAfterSeconds = 365L * 86400;
    std::time_t notBefore = 0;  // absolute times; when set they take the offsets' place
    std::time_t notAfter = 0;
    std::string keyUsage;                       // "digitalSignature,nonRepudiation", ...
    std::vector<std::string> extendedKeyUsage;  // OIDs
    int profile = -1;                           // certificate policy <arc>.1.N
};

struct TDemoCa {
    pkicore::EvpPkeyPtr key;
    TLyX509 certificate;
};

// A new CA with a fresh P-256 key; valid ten years.
TResult makeDemoCa(const std::string& commonName, TDemoCa& ca);
TResult issueDemoCertificate(const TDemoCa& ca, const TDemoCertSpec& spec, TLyX509& out);
// A name with a common name (UTF-8) and the country UA.
pkicore::X509NamePtr makeDemoName(const std::string& commonName);
