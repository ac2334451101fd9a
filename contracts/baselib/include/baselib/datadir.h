// The shared data folder ("$ALLUSERS$"): catalogs, configuration and pages.
#pragma once

#include "baselib/types.h"

// $VERDAN_ALLUSERS when set and not empty; else <program folder>/../share/pkisuite (the installed
// layout), which a program of the build tree replaces with the build tree's share/pkisuite when
// it does not exist. No trailing separator.
TCString getSharedDataDir();

// <shared data folder>/locale/<code>/LC_MESSAGES, where the compiled catalogs of a language lie.
TCString getCatalogDir(const char* languageCode);
