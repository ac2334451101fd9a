// Every public header of securelink.
#pragma once

#include "securelink/castream.h"
#include "securelink/dataheader.h"
#include "securelink/defcerts.h"
#include "securelink/descriptorlist.h"
#include "securelink/errors.h"
#include "securelink/identitysettings.h"
#include "securelink/notifications.h"
#include "securelink/objectinfo.h"
#include "securelink/objlist.h"
#include "securelink/query.h"
#include "securelink/querycodes.h"
#include "securelink/selection.h"
#include "securelink/serversocket.h"
#include "securelink/settings.h"
#include "securelink/socket.h"
