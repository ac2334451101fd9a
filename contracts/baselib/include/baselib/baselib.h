// Every header of baselib.
#pragma once

#include "baselib/crc.h"
#include "baselib/datadir.h"
#include "baselib/deleter.h"
#include "baselib/files.h"
#include "baselib/inifile.h"
#include "baselib/logging.h"
#include "baselib/messages.h"
#include "baselib/passwords.h"
#include "baselib/result.h"
#include "baselib/sockerr.h"
#include "baselib/threads.h"
#include "baselib/timeutil.h"
#include "baselib/translation.h"
#include "baselib/translit.h"
#include "baselib/types.h"
#include "baselib/verinfo.h"
