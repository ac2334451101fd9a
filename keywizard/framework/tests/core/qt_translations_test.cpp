// Qt's own dialogs speak the program's language: its catalog is loaded for Ukrainian and
// Russian, and dropped again for English.
#include <QCoreApplication>
#include <QTest>

#include "baselib/translation.h"
#include "framework/qttranslations.h"

namespace {

// A button of the Yes/No boxes and a button of the file dialog.
QString yes() {
    return QCoreApplication::translate("QPlatformTheme", "&Yes");
}
QString open() {
    return QCoreApplication::translate("QFileDialog", "&Open");
}

}  // namespace

class QtTranslationsTest : public QObject {
    Q_OBJECT
  private slots:
    void qtTextsFollowTheLanguage() {
        QVERIFY(loadQtTranslations(kLangUkrainian));
        const QString ukrainianYes = yes();
        QVERIFY2(ukrainianYes != QStringLiteral("&Yes"), qPrintable(ukrainianYes));
        QVERIFY(open() != QStringLiteral("&Open"));

        QVERIFY(loadQtTranslations(kLangRussian));
        QVERIFY(yes() != QStringLiteral("&Yes"));
        QVERIFY2(yes() != ukrainianYes, qPrintable(yes()));

        QVERIFY(loadQtTranslations(kLangEnglish));
        QCOMPARE(yes(), QStringLiteral("&Yes"));
        QCOMPARE(open(), QStringLiteral("&Open"));
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_test.moc"
