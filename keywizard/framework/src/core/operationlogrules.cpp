#include "framework/operationlogrules.h"

#include "baselib/result.h"
#include "framework/tcolorvalues.h"
#include "framework/translate.h"

namespace {

bool isErrorStatus(std::intptr_t status) {
    return isErrorCode(static_cast<TResult>(static_cast<std::uint32_t>(status)));
}

}  // namespace

int operationLogPicture(unsigned flags, const TCStringList& lines) {
    if (flags & kOpLogQuestion) {
        return 1;
    }
    if ((flags & kOpLogError) ||
        (!lines.empty() && isErrorStatus(lines.objectAt(lines.count() - 1)))) {
        return 3;
    }
    return 2;
}

unsigned operationLineColour(std::intptr_t status, const QString& text) {
    if (isErrorStatus(status)) {
        return kClMaroon;
    }
    if (text.startsWith(vdnTranslateStringW("Сервер"))) {
        return kClNavy;
    }
    return kClBlack;
}
