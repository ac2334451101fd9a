// The message window's rules without widgets (sizing, the kind and buttons of message-box flags
// and the answer of each button), the log capture, and the operation log's colours and picture.
#include <QTest>

#include "baselib/logging.h"
#include "baselib/translation.h"
#include "framework/loggrabber.h"
#include "framework/messagerules.h"
#include "framework/operationlogrules.h"
#include "framework/tcolorvalues.h"
#include "messageboxflagcases.h"

namespace {

// A text of `words` words with a known extent per character for the pure rule.
TextExtent fixedGlyphs(int chars, int wrapWidth) {
    constexpr int kGlyph = 7;
    constexpr int kLine = 15;
    // At least one character goes on a line, otherwise a wrap width under 7 would divide by zero
    // below.
    const int perLine = std::max(1, wrapWidth / kGlyph);
    // Rounds up: 2000 characters at 45 a line give 2044 / 45 = 45 lines, the last one partly
    // filled.
    const int lines = (chars + perLine - 1) / perLine;
    return {std::min(chars, perLine) * kGlyph, lines * kLine};
}

std::vector<TCString> seenByPrevious;
void recordingOutput(TResult, const char* text) {
    seenByPrevious.emplace_back(text);
}

}  // namespace

// The rules take plain numbers, flags and callbacks, so they are checked here without a window.
// The sizing tests pass in a function that measures the text for a given wrap width, and the log
// tests swap the global output for a recording one.
class MessageRulesTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { setCurrentLanguageID(kLangRussian); }

    void sizingRuleEndsThreeTimesWiderThanHigh_data() {
        QTest::addColumn<int>("chars");
        QTest::newRow("one line") << 20;
        QTest::newRow("long text") << 2000;
        QTest::newRow("very long text") << 9000;
    }
    void sizingRuleEndsThreeTimesWiderThanHigh() {
        QFETCH(int, chars);
        // In order: the start width, the part of the width the text cannot use, the height added
        // to the text, and the greatest width.
        const MessageGeometry geometry{400, 84, 47, 5000};
        const TextExtent client =
            fitMessageClient(geometry, [chars](int w) { return fixedGlyphs(chars, w); });
        // For 2000 characters 925 is the first step wide enough: 120 characters a line make 17
        // lines, the height is 17 * 15 + 51 = 306, and 925 > 918.
        QVERIFY(client.width * 1 > client.height * 3);
        // Widening happens in steps of 21 pixels from the start width.
        QCOMPARE((client.width - 400) % 21, 0);
        // The text is measured at the client width less 84; 4 pixels of height come on top of the
        // 47.
        QCOMPARE(client.height, fixedGlyphs(chars, client.width - 84).height + 47 + 4);
    }

    void sizingRuleWidensByTheOverflowOfAnUnbreakableText() {
        const MessageGeometry geometry{400, 84, 47, 5000};
        // The text needs 600 pixels however it is wrapped.
        const TextExtent client = fitMessageClient(geometry, [](int) {
            return TextExtent{600, 15};
        });
        QCOMPARE(client.width, 84 + 600 + 2);
    }

    void sizingRuleStopsAtTheScreenWidth() {
        const MessageGeometry geometry{400, 84, 47, 500};
        const TextExtent client = fitMessageClient(geometry, [](int w) {
            // The height stays 4000 at any width, so three times the height is never reached and
            // only the limit of 500 ends the widening.
            return TextExtent{w, 4000};
        });
        QCOMPARE(client.width, 500);
    }

    // The pressed button counts in table order among the buttons the flags give.
    void messageBoxFlags_data() { addMessageBoxFlagCases(); }
    void messageBoxFlags() {
        QFETCH(uint, flags);
        QFETCH(int, pressed);
        QFETCH(int, kind);
        QFETCH(int, result);
        QCOMPARE(messageKindFromBoxFlags(flags), kind);
        const MsgButtons buttons = buttonsFromBoxFlags(flags);
        // For 0x15 the table puts Cancel before Retry, so pressing button 0 answers 2.
        std::vector<int> modalResults;
        for (const MsgButtonInfo& info : messageButtonTable())
            if (buttons & msgButton(info.kind))
                modalResults.push_back(info.modalResult);
        // Guards the index below, since the flags decide how many buttons there are.
        QVERIFY(pressed < int(modalResults.size()));
        QCOMPARE(boxResultForModal(modalResults[pressed], buttons), result);
    }

    void boxResultOfAButtonWithoutOneIsEight() {
        QCOMPARE(boxResultForModal(12, msgButton(MsgButton::All)), kBoxResultUnmatched);
    }

    void grabberCollectsAndPassesLinesOn() {
        seenByPrevious.clear();
        // Installed before the grabber is made, so that the grabber finds it as the output to pass
        // lines on to.
        TLogOutFunc before = csSetZQ_HLogOutFunc(&recordingOutput);
        {
            // The inner block ends the grabber's life, and with it the capture, before "after" is
            // logged.
            TCLogGrabber grabber;
            ZQ_HLogFmtText(0, "first %d", 1);
            ZQ_HLogFmtText(0xC0800024u, "failed");
            const TCStringList lines = grabber.lines();
            QCOMPARE(lines.count(), std::size_t(2));
            QCOMPARE(QString::fromStdString(lines.at(0)), QStringLiteral("first 1"));
            // The code travels as the integer beside the text; the cast back to 32 bits makes the
            // comparison independent of the width of intptr_t.
            QCOMPARE(static_cast<std::uint32_t>(lines.objectAt(1)), 0xC0800024u);
        }
        ZQ_HLogFmtText(0, "after");
        csSetZQ_HLogOutFunc(before);
        // Two lines passed on by the grabber plus the one logged after it was gone.
        QCOMPARE(seenByPrevious.size(), std::size_t(3));
        QCOMPARE(QString::fromStdString(seenByPrevious.back()), QStringLiteral("after"));
    }

    void operationLogColoursAndPicture() {
        TCStringList lines;
        lines.add("Сервер ответил", 0);
        lines.add("ошибка", static_cast<std::intptr_t>(0xC0C00001u));
        lines.add("готово", 0);
        // The first and third lines both carry code 0 but get different colours, so the text
        // counts as well as the code.
        QCOMPARE(operationLineColour(lines.objectAt(0), QString::fromUtf8(lines.at(0))), kClNavy);
        QCOMPARE(operationLineColour(lines.objectAt(1), QString::fromUtf8(lines.at(1))), kClMaroon);
        QCOMPARE(operationLineColour(lines.objectAt(2), QString::fromUtf8(lines.at(2))), kClBlack);
        // An error only on an earlier line keeps the information picture.
        QCOMPARE(operationLogPicture(0, lines), 2);
        lines.add("сбой", static_cast<std::intptr_t>(0xC0000001u));
        // Now the error is the last line, and the picture changes from 2 to 3.
        QCOMPARE(operationLogPicture(0, lines), 3);
        // The question flag outranks the error on the last line.
        QCOMPARE(operationLogPicture(kOpLogQuestion, lines), 1);
        // The error flag alone decides here, and an empty list must be accepted.
        QCOMPARE(operationLogPicture(kOpLogError, TCStringList()), 3);
    }
};

QTEST_GUILESS_MAIN(MessageRulesTest)
#include "messagerules_test.moc"
