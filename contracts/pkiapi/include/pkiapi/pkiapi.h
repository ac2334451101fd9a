// The key-container library: every public header.
#pragma once

#include "pkiapi/codes.h"
#include "pkiapi/container.h"
#include "pkiapi/create.h"
#include "pkiapi/dbrecords.h"
#include "pkiapi/devices.h"
