// The language of the core library's own texts.
#pragma once

#include <baselib/result.h>

// Readies the library's texts (1 Russian, 2 Ukrainian, 3 English). They go through the base
// library's translation and so follow the program's current language, which this call leaves
// alone. flags is reserved (0). Returns the base library's code for an unsupported number.
TResult LyX_IntTranslations(int languageId, int flags);
