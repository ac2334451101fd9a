// The main window's own state: what it keeps between runs and how its parts are set up.
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

#include "baselib/translation.h"
#include "chkmain.h"
#include "dialogs/wizarddialogs.h"
#include "framework/formtranslator.h"
#include "testhome.h"

// The tests share one TestHome, which initTestCase enters before a window is built, so what a form
// stores goes there.
class MainWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QVERIFY(home_.enter()); }

    void panelHeightPersistsBetweenRuns() {
        TCScriptedWizardDialogs dialogs;
        int kept = 0;
        {
            // The first window lives only in this scope. It is closed and destroyed before the
            // second is built, so the second can learn the height only from what was stored.
            TCHKForm form(dialogs);
            form.resize(800, 600);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            auto* splitter = form.findChild<QSplitter*>(QStringLiteral("spl1"));
            QVERIFY(splitter != nullptr);
            const QList<int> before = splitter->sizes();
            // The total height stays the same: sizes of 400 and 150 would become 280 and 270.
            splitter->setSizes({before[0] - 120, before[1] + 120});
            kept = form.findChild<QWidget*>(QStringLiteral("pnl1"))->height();
            // Had the splitter not moved, the second window would match by its default height and
            // the test would prove nothing.
            QVERIFY(kept != before[0]);
            form.close();
        }
        TCHKForm again(dialogs);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.findChild<QWidget*>(QStringLiteral("pnl1"))->height(), kept);
    }

    void translatorAlsoTranslatesWindowsWithoutOne() {
        setCurrentLanguageID(kLangEnglish);
        TCScriptedWizardDialogs dialogs;
        TCHKForm form(dialogs);
        auto* translator = form.findChild<TCFormTranslator*>(QStringLiteral("cfrmtransl1"));
        QVERIFY(translator != nullptr);
        QCOMPARE(TCFormTranslator::mainTranslator(), translator);
        QCOMPARE(translator->propsToChange(), QStringList({"Caption", "Hint", "Items"}));
        // Its own texts stay as they were put up.
        QCOMPARE(form.exitButton()->toolTip(), QStringLiteral("Exit the program"));

        // A plain widget with no translator of its own, never shown. sendEvent delivers the
        // activation at once, so the label is translated while the language is still English.
        // Russian is set back before the comparison, because a failed QCOMPARE leaves the
        // function.
        QWidget other;
        auto* label = new QLabel(QStringLiteral("Закрыть"), &other);
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&other, &activate);
        setCurrentLanguageID(kLangRussian);
        QCOMPARE(label->text(), QStringLiteral("Close"));
    }

  private:
    TestHome home_;
};

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
