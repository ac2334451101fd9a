// What the certificate for a request carries: the request's subject and public key, the key
// usage of the request's kind and the profile it asks for.
#pragma once

#include "democa.h"

#include <pkicore/x509req.h>

// The spec points into the request, which must outlive it; validity is left at its default.
TDemoCertSpec certSpecForRequest(const TLyX509Req& request);
