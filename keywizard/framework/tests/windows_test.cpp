// The progress window, the version window and where dialogs open.
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "baselib/translation.h"
#include "framework/aboutform.h"
#include "framework/dialogowner.h"
#include "framework/progressform.h"

// Drives real windows and checks where they open, what they show and when they hide. Position and
// visibility depend on the window system, so the tests wait for exposure or poll before checking
// such results. The language is set once before the other slots because texts are compared with
// Russian literals. Each test builds its own windows on the stack, so state carries over only
// between the steps of one test.
class WindowsTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { setCurrentLanguageID(kLangRussian); }

    void dialogsOpenCentredOnTheMainWindow() {
        // Must be declared before the dialog: the dialog becomes its child, and reverse
        // destruction lets the dialog detach itself before the parent deletes its remaining
        // children.
        QMainWindow main;
        main.setWindowTitle(QStringLiteral("Модуль генерации ключей"));
        main.setGeometry(120, 90, 916, 506);
        main.show();
        // Waits until the window is on screen, since the frame geometry used below includes a
        // border that is settled only then.
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Sized by its layout only, as the prompt and the password dialog are.
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(QStringLiteral("Пароль"), &dialog));
        // Called before show(), when the dialog has no final size yet, so the centring has to
        // reckon with the size its layout will give it.
        centreOnOwner(&dialog, &main);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The dialog's middle, not its corner, at the middle of the window.
        const QPoint offset = dialog.frameGeometry().center() - main.frameGeometry().center();
        // The limit is on the sum of both distances: an offset of (-2, 1) counts 3 and passes, (3,
        // 2) counts 5 and fails. The message prints both parts.
        QVERIFY2(offset.manhattanLength() <= 4,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
        QCOMPARE(dialog.parentWidget(), &main);  // a dialog of the window: no minimise button
        QCOMPARE(programTitle(), main.windowTitle());
    }

    void progressTextsAndBar() {
        TCProgressForm progress;
        progress.showText(QStringLiteral("\nReading the token"));
        QVERIFY(progress.isVisible());
        QVERIFY(progress.picture()->isAnimated());
        QVERIFY(progress.width() >= 402 && progress.height() >= 73);
        // Saves the current text, shows the new one and sets the bar's range in a single call; the
        // last argument is the maximum, the second the position.
        QVERIFY(progress.setProgress(QStringLiteral("step 1"), 0,
                                     kProgressPushText | kProgressShowText | kProgressSetMaximum,
                                     10));
        QCOMPARE(progress.textLabel()->text(), QStringLiteral("step 1"));
        QVERIFY(progress.progressBar()->isVisible());
        QCOMPARE(progress.progressBar()->maximum(), 10);
        progress.setProgress(QString(), 4, kProgressSetPosition, 0);
        QCOMPARE(progress.progressBar()->value(), 4);
        // Undoes the push above: the text from showText returns and the bar goes, while the window
        // stays.
        progress.setProgress(QString(), 0, kProgressPopText | kProgressHideBar, 0);
        QCOMPARE(progress.textLabel()->text(), QStringLiteral("\nReading the token"));
        QVERIFY(!progress.progressBar()->isVisible());
        // A call with no flags closes the progress display and stops the animation.
        progress.setProgress(QString(), 0, 0, 0);
        QVERIFY(!progress.isVisible());
        QVERIFY(!progress.picture()->isAnimated());
    }

    void progressHidesWhenAnotherWindowIsActivated() {
        TCProgressForm progress;
        progress.showText(QStringLiteral("wait"));
        // The progress window is made active first, so that activating the other window really
        // takes the activation away from it.
        QApplication::setActiveWindow(&progress);
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        // Polls while events are processed, because the hiding may follow the activation change
        // only later.
        QTRY_VERIFY(!progress.isVisible());
    }

    void aboutListsTheProgramAndTogglesTheVersions() {
        TNAboutForm about;
        // The module file does not exist, and the list still has one top-level row, the program's
        // own version.
        about.fill({{QStringLiteral("Нет такого модуля"), QStringLiteral("no-such-module.so")}},
                   QDate(2025, 5, 2));
        QCOMPARE(about.windowTitle(), QString::fromUtf8("Информация"));
        QCOMPARE(about.versionList()->topLevelItemCount(), 1);
        QCOMPARE(about.versionList()->topLevelItem(0)->text(0),
                 QString::fromUtf8("Версия программы"));
        QVERIFY(!about.versionsShown());
        about.toggleVersions();
        QVERIFY(about.versionsShown());
        QCOMPARE(about.versionsButton()->text(), QString::fromUtf8("<< Версии"));
        QVERIFY(!about.showsAnimation());
        // Refilling the same form with 1 April turns the animation on; 2 May left it off.
        about.fill({}, QDate(2025, 4, 1));
        QVERIFY(about.showsAnimation());
    }

    void versionOfAFileWithoutOneReadsNoData() {
        // A missing file yields a readable text instead of an empty string, so the result can be
        // shown as it is.
        QCOMPARE(moduleVersionText(QStringLiteral("/nonexistent/file")),
                 QString::fromUtf8("Нет данных!"));
    }
};

QTEST_MAIN(WindowsTest)
#include "windows_test.moc"
