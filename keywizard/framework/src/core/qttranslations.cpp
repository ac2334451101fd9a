#include "framework/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "baselib/translation.h"

namespace {

const char* qtLanguageCode(int languageId) {
    switch (languageId) {
        case kLangRussian:
            return "ru";
        case kLangUkrainian:
            return "uk";
        default:
            return nullptr;
    }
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
