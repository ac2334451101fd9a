// The shared data folder ("$ALLUSERS$"): catalogs, configuration and pages.
#pragma once

#include "baselib/types.h"

// $VERDAN_ALLUSERS when set and not empty; else <program folder>/../share/pkisuite when it
// exists (the installed layout); else the build tree's share/pkisuite. No trailing separator.
TCString getSharedDataDir();

// <shared data folder>/locale/<code>/LC_MESSAGES, where the compiled catalogs of a language lie.
TCString getCatalogDir(const char* languageCode);
