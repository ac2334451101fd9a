// The token driver: every public header.
#pragma once

#include "tokenstore/codes.h"
#include "tokenstore/p11lib.h"
#include "tokenstore/p11slot.h"
#include "tokenstore/p11storage.h"
#include "tokenstore/p11token.h"
#include "tokenstore/progress.h"
#include "tokenstore/settings.h"
