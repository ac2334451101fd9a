// The language of the core library's own texts.
#pragma once

#include <baselib/result.h>

// Makes the library's texts follow languageId (1 Russian, 2 Ukrainian, 3 English): the base
// library's current language is set to it when it differs. flags is reserved (0). Returns the
// base library's code for an unsupported number.
TResult LyX_IntTranslations(int languageId, int flags);
