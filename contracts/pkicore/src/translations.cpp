#include "pkicore/translations.h"

#include <baselib/translation.h>

// The library's texts go through vdnTranslateString, so they follow the program's current
// language already; the language number is only checked, never set here.
TResult LyX_IntTranslations(int languageId, int /*flags*/) {
    return isSupportedLanguageID(languageId) ? kResultOk : kErrUnknownLanguage;
}
