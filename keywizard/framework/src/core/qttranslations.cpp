#include "framework/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "baselib/translation.h"

namespace {

// The language's code from baselib's table; none for English, Qt's own language.
const char* qtLanguageCode(int languageId) {
    if (languageId == kLangEnglish) {
        return nullptr;
    }
    for (const auto& language : getSupportedLanguages()) {
        if (language.id == languageId) {
            return language.code;
        }
    }
    return nullptr;
}

}  // namespace

bool loadQtTranslations(int languageId) {
    static QTranslator* translator = nullptr;
    if (translator != nullptr) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
        translator = nullptr;
    }
    const char* code = qtLanguageCode(languageId);
    if (code == nullptr) {
        return true;
    }
    auto* loaded = new QTranslator(QCoreApplication::instance());
    if (!loaded->load(QStringLiteral("qtbase_") + QLatin1String(code),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete loaded;
        return false;
    }
    QCoreApplication::installTranslator(loaded);
    translator = loaded;
    return true;
}
