#include "pkicore/translations.h"

#include <baselib/translation.h>

TResult LyX_IntTranslations(int languageId, int /*flags*/) {
    if (getCurrentLanguageID() == languageId) {
        return kResultOk;
    }
    return setCurrentLanguageID(languageId);
}
