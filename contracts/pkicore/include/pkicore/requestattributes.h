// Attributes of our certificate requests, under <arc>.3.K (see oids.h).
//   K = 1  early change ("preterm"): BOOLEAN TRUE when the keys are changed before they are due
//   K = 2  profile: INTEGER, the profile number the request asks for
#pragma once

#include "pkicore/oids.h"

#define LYX_OID_REQATTR_PRETERM LYX_OID_REQATTR_ARC ".1"
#define LYX_OID_REQATTR_PROFILE LYX_OID_REQATTR_ARC ".2"
