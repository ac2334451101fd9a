// Issues the certificate of a request from the service's CA: the request's subject and public
// key, the usage of its kind and its profile, valid from now for a year or for the asked
// period, never beyond the CA's own validity.
#pragma once

#include "jcmp_codes.h"

#include <democa.h>

#include <pkicore/x509req.h>

#include <ctime>

struct TValidityWish {
    std::time_t notBefore = 0;  // 0: now
    std::time_t notAfter = 0;   // 0: a year after the start
};

TJcmpOutcome issueCertificate(const TDemoCa& ca, const TLyX509Req& request,
                              const TValidityWish& wish, TLyX509& out);
