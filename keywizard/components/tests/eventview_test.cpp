// The event view: its bound, the kinds of codes, the last texts, the log file and the log chain.
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

#include "baselib/logging.h"
#include "baselib/translation.h"
#include "components/diagnosticsdialog.h"
#include "components/eventkinds.h"
#include "components/eventview.h"
#include "components/flagsbox.h"
#include "framework/tcolor.h"

namespace {

// A plain global, because the receiver is passed and compared as a function address and so cannot
// carry captured state. The test that uses it clears it first.
std::vector<TCString> remembered;
void rememberLine(TResult, const char* text) {
    remembered.emplace_back(text);
}

// Reads the captions in menu order and leaves separators out, so an exact list comparison checks
// both the entries and their sequence.
QStringList menuTexts(const TEventView& view) {
    QStringList texts;
    for (QAction* action : view.defaultMenu()->actions()) {
        if (!action->isSeparator()) {
            texts.append(action->text());
        }
    }
    return texts;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test builds its own views, but the language, the log receiver and
// the mask descriptors are shared by the whole process.
class EventViewTest : public QObject {
    Q_OBJECT
  private slots:
    // Runs once before the other slots. The menu captions and the error prefix are compared as
    // Russian texts, so the language must be set before they are built.
    void initTestCase() { setCurrentLanguageID(kLangRussian); }

    void theOldestEventGoesWhenTheListIsFull_data() {
        QTest::addColumn<bool>("newestLast");
        QTest::newRow("newest first") << false;
        QTest::newRow("newest last") << true;
    }
    void theOldestEventGoesWhenTheListIsFull() {
        QFETCH(bool, newestLast);
        TEventView view;
        view.RefreshMode = TEventViewerRefreshMode::evNone;
        view.setDirection(newestLast);
        view.setEventCount(100);
        // One event more than the bound of 100: adding "event 101" pushes out "event 1", which
        // leaves "event 2" as the oldest in either direction.
        for (int i = 1; i <= 101; ++i) {
            view.addText(QStringLiteral("event %1").arg(i), 1);
        }
        QCOMPARE(view.topLevelItemCount(), 100);
        const int newest = newestLast ? 99 : 0;
        const int oldest = newestLast ? 0 : 99;
        QCOMPARE(view.topLevelItem(newest)->text(1), QStringLiteral("event 101"));
        QCOMPARE(view.topLevelItem(oldest)->text(1), QStringLiteral("event 2"));
        // Lowering the bound takes rows from the top.
        view.setEventCount(10);
        QCOMPARE(view.topLevelItemCount(), 10);
        // Ninety rows go from the top. With the newest last, the rows 2 to 101 become 92 to 101.
        // With the newest first, the rows 101 down to 2 become 11 down to 2, so there the newer
        // events are the ones dropped.
        QCOMPARE(view.topLevelItem(0)->text(1),
                 newestLast ? QStringLiteral("event 92") : QStringLiteral("event 11"));
    }

    void kindsOfCodes_data() {
        QTest::addColumn<uint>("code");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("codeText");
        QTest::addColumn<uint>("colour");
        // Code 0 alone means a message, and its code column shows a dash instead of eight hex
        // digits.
        QTest::newRow("message") << 0u << int(TEventKind::Message) << "-" << kClBlack;
        QTest::newRow("event") << 5u << int(TEventKind::Event) << "00000005" << kClNavy;
        // The top bit by itself does not make an error: this code starts with 8, while the error
        // codes used in these tests start with C.
        QTest::newRow("warning is an event")
            << 0x80800001u << int(TEventKind::Event) << "80800001" << kClNavy;
        QTest::newRow("error") << 0xC0800024u << int(TEventKind::Error) << "C0800024" << kClRed;
    }
    void kindsOfCodes() {
        QFETCH(uint, code);
        QFETCH(int, kind);
        QFETCH(QString, codeText);
        QFETCH(uint, colour);
        TEventView view;
        view.RefreshMode = TEventViewerRefreshMode::evNone;
        view.setColorItems(true);
        // The line break is removed without a space in its place, so the row reads "line oneline
        // two".
        view.addText(QStringLiteral("line one\nline two"), code);
        QCOMPARE(int(eventKindOf(code)), kind);
        const QTreeWidgetItem* row = view.topLevelItem(0);
        QCOMPARE(row->text(1), QStringLiteral("line oneline two"));
        QCOMPARE(row->text(2), codeText);
        QCOMPARE(row->foreground(1).color(), fromTColor(colour));
        QCOMPARE(view.rowCode(0), TResult(code));
    }

    void lastEventAndErrorTexts() {
        TEventView view;
        view.RefreshMode = TEventViewerRefreshMode::evNone;
        view.addText(QStringLiteral("done"), 7);
        view.addText(QStringLiteral("cancelled"), 0xC0800024u);
        // The later error does not replace the last event text. The two are kept apart, and the
        // error text also gets a heading line with its code in hex.
        QCOMPARE(view.getLastEventText(), QStringLiteral("done"));
        QCOMPARE(view.getLastErrorText(), QString::fromUtf8("Ошибка № C0800024.\ncancelled"));
    }

    void switchedOffKindsAreNotAdded() {
        TEventView view;
        view.RefreshMode = TEventViewerRefreshMode::evNone;
        view.ShowErrors = false;
        // The kind is checked when the text is added: the error is dropped and only the message
        // with code 0 becomes a row.
        view.addText(QStringLiteral("x"), 0xC0000001u);
        view.addText(QStringLiteral("y"), 0);
        QCOMPARE(view.topLevelItemCount(), 1);
    }

    void logFileGetsCurrentRowsThenEachNewOne() {
        QTemporaryDir dir;
        TEventView view;
        view.RefreshMode = TEventViewerRefreshMode::evNone;
        view.addText(QStringLiteral("first"), 0);
        view.addText(QStringLiteral("second"), 0x10);
        const QString name = dir.filePath(QStringLiteral("events.txt"));
        // Switching the log on writes the two rows already present, oldest first. From then on
        // each added text appends its own line.
        QVERIFY(view.enableLoggin(name));
        view.addText(QStringLiteral("third"), 0xC0000001u);
        view.disableLoggin();
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // Three lines, each ended by a line feed, split into four pieces, the last one empty.
        QCOMPARE(lines.size(), 4);
        // Only the line ends are compared. An error line has no space between the last bar and its
        // text, unlike the other two kinds.
        QVERIFY(lines[0].endsWith(" |    - | first"));
        QVERIFY(lines[1].endsWith(" | 00000010 | second"));
        QVERIFY(lines[2].endsWith(" | C0000001 |third"));
    }

    void logLinesReachEveryVisibleViewAndTheRememberedReceiver() {
        remembered.clear();
        // Keeps the receiver that was set before, so that it can be put back at the end.
        TLogOutFunc before = csSetLogOutFunc(&rememberLine);
        {
            TEventView first;
            TEventView second;
            TEventView hidden;
            first.show();
            second.show();
            // The order matters: the view that joins last becomes the head of the chain, so the
            // hidden one has to come last.
            for (TEventView* view : {&first, &second, &hidden}) {
                view->RefreshMode = TEventViewerRefreshMode::evNone;
                view->setRtlLoggin(true);
            }
            ZQ_HLogFmtText(0, "line %d", 1);
            // The hidden view is the head: it ignores the line and does not pass it on.
            QCOMPARE(first.topLevelItemCount(), 0);
            // With the hidden view out of the chain, the next line reaches both visible views.
            hidden.setRtlLoggin(false);
            ZQ_HLogFmtText(0, "line %d", 2);
            QCOMPARE(first.topLevelItemCount(), 1);
            QCOMPARE(second.topLevelItemCount(), 1);
            QCOMPARE(second.topLevelItem(0)->text(1), QStringLiteral("line 2"));
        }
        // The views are destroyed by now, two of them with logging still on, so this line also
        // shows that a destroyed view leaves the chain.
        ZQ_HLogFmtText(0, "line %d", 3);
        QVERIFY(csSetLogOutFunc(before) == &rememberLine);
        QCOMPARE(remembered.size(), std::size_t(3));
    }

    void linesFromAnotherThreadArriveOnTheViewsThread() {
        TEventView view;
        view.RefreshMode = TEventViewerRefreshMode::evNone;
        view.setMultyThreaded(true);
        view.show();
        view.setRtlLoggin(true);
        std::thread worker([] {
            for (int i = 0; i < 50; ++i) {
                ZQ_HLogFmtText(0, "worker %d", i);
            }
        });
        worker.join();
        // The main thread was blocked in join, so the rows are added only while this macro runs
        // the event loop and waits for the count to reach 50.
        QTRY_COMPARE(view.topLevelItemCount(), 50);
        // The default direction puts the newest event at row 0, so the last line sent stands on
        // top.
        QCOMPARE(view.topLevelItem(0)->text(1), QStringLiteral("worker 49"));
        view.setRtlLoggin(false);
    }

    void diagnosticsDialogOffersTheMaskBits() {
        csAddDbgMaskDescriptor(0x4, "Сервер");
        csAddDbgMaskDescriptor(0x8, "Ошибка");
        TEventView view;
        view.setNewStylePopup(true);
        QVERIFY(menuTexts(view).contains(QString::fromUtf8("Диагностика...")));
        TCDiagnosticsDialog dialog(nullptr, 0x8, 1);
        // Counts the descriptors of the whole process, so registering another one before this test
        // would change the result.
        QCOMPARE(dialog.maskBox()->model().count(), 2);
        QCOMPARE(dialog.mask(), 0x8u);
        QCOMPARE(dialog.flags(), 1u);
        // Item 0 is the bit 0x4. Toggling it adds it to the starting mask: 0x8 | 0x4 = 0xC.
        dialog.maskBox()->toggleItem(0);
        QCOMPARE(dialog.mask(), 0xCu);
    }

    // This view keeps the default popup style. The caption here has no dots, unlike the one that
    // the test above finds after switching to the new style.
    void defaultMenuWithoutMaskBits() {
        TEventView view;
        QCOMPARE(menuTexts(view),
                 QStringList({QString::fromUtf8("Очистить"), QString::fromUtf8("Диагностика"),
                              QString::fromUtf8("Текстовый протокол"),
                              QString::fromUtf8("Копировать")}));
    }
};

QTEST_MAIN(EventViewTest)
#include "eventview_test.moc"
