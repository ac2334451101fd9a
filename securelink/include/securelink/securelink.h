// Every public header of securelink.
#pragma once

#include "securelink/castream.h"
#include "securelink/dataheader.h"
#include "securelink/errors.h"
#include "securelink/query.h"
#include "securelink/querycodes.h"
#include "securelink/serversocket.h"
#include "securelink/settings.h"
#include "securelink/socket.h"
