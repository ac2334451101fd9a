/*
 * Checks the path of a log line from the ZQ_HLog functions through a replaceable output function
 * to a replaceable receiver, and the debug text that passes only under a mask. The fixture
 * installs receive as the receiver, and tests may put grab in front of it. The output, receiver,
 * display function and mask outlive a single test, so TearDown puts them back. Lines are collected
 * in globals because the hooks are plain function pointers and cannot carry a test object.
 */
#include "baselib/logging.h"

#include <gtest/gtest.h>
#include <syslog.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Line {
    TResult code;
    std::string text;
};

// What the event view would receive (the log receiver) and what a grabber collects.
std::mutex g_linesLock;
// Writers take g_linesLock. Tests read these lists without it, which is sound only when no thread
// is logging, such as after the joins.
std::vector<Line> g_received;
std::vector<Line> g_grabbed;
std::vector<std::string> g_displayed;
// Set this before grab can be called, since grab calls it without a null check.
TLogOutFunc g_grabberPrevious = nullptr;

void receive(TResult code, const char* text) {
    std::lock_guard guard(g_linesLock);
    g_received.push_back({code, text});
}

// The lock ends before the line is passed on: the chain leads to receive, which takes the same
// non-recursive mutex and would otherwise deadlock.
void grab(TResult code, const char* text) {
    {
        std::lock_guard guard(g_linesLock);
        g_grabbed.push_back({code, text});
    }
    g_grabberPrevious(code, text);  // passes the line on, as the log grabber does
}

void display(const char* text) {
    g_displayed.emplace_back(text);
}

class LoggingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_received.clear();
        g_grabbed.clear();
        g_displayed.clear();
        previousReceiver_ = csSetLogOutFunc(receive);
    }
    void TearDown() override {
        csSetLogOutFunc(previousReceiver_);
        // Null must bring back the default output, because tests that swap the output expect a
        // non-null previous function when they install grab.
        csSetZQ_HLogOutFunc(nullptr);
        csSetDisplayFunc(nullptr);
        csSetDbgOutMask(0);
    }
    TLogOutFunc previousReceiver_ = nullptr;
};

TEST_F(LoggingTest, EventLineCarriesCodeAndFormattedText) {
    ZQ_HLogFmtText(0, "Запрос %s сохранен в файл \"%s\"", "ЭП", "/tmp/r.rq7");
    ZQ_HLogFmtText(0xC0800024u, "Ошибка № %X", 0xC0800024u);
    // A null text arrives as an empty line and is not dropped, so the count below is three.
    ZQ_HLogText(0x80900001u, nullptr);
    ASSERT_EQ(g_received.size(), 3u);
    EXPECT_EQ(g_received[0].code, 0u);
    EXPECT_EQ(g_received[0].text, "Запрос ЭП сохранен в файл \"/tmp/r.rq7\"");
    EXPECT_EQ(g_received[1].code, 0xC0800024u);
    EXPECT_EQ(g_received[1].text, "Ошибка № C0800024");
    EXPECT_EQ(g_received[2].text, "");
}

// Follows one line before, one during and one after the replacement. Only the middle one passes
// through grab, yet the receiver gets all three because grab forwards to the function it replaced.
TEST_F(LoggingTest, ReplacedOutputPutBackGetsEveryLineAgain) {
    ZQ_HLogFmtText(0, "до");
    g_grabberPrevious = csSetZQ_HLogOutFunc(grab);
    ASSERT_NE(g_grabberPrevious, nullptr);
    ZQ_HLogFmtText(0xC0000001u, "во время");
    EXPECT_EQ(csSetZQ_HLogOutFunc(g_grabberPrevious), grab);
    ZQ_HLogFmtText(0, "после");

    ASSERT_EQ(g_grabbed.size(), 1u);
    EXPECT_EQ(g_grabbed[0].text, "во время");
    ASSERT_EQ(g_received.size(), 3u);  // the chain reached the receiver all along
    EXPECT_EQ(g_received[0].text, "до");
    EXPECT_EQ(g_received[1].text, "во время");
    EXPECT_EQ(g_received[2].text, "после");
}

TEST_F(LoggingTest, WithoutReceiverLinesGoToTheSystemLogNotToTheStandardStreams) {
    EXPECT_EQ(csSetLogOutFunc(nullptr), receive);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // 10061 is 0x274D, so the combined code is 0xC050274D, the number the standard error test
    // expects in brackets.
    ZQ_HLogFmtText(0xC0500000u | 10061, "Соединение");
    csSetDbgOutMask(0x1u);
    csLogFmtText(0x1u, "Отладка");
    // Reading the captured text also ends the capture, so each stream is read once, after both
    // calls.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(g_received.empty());
}

TEST_F(LoggingTest, StandardErrorReceiverWritesTheCodeOfNonZeroLines) {
    csSetLogOutFunc(csStderrLogOut);
    testing::internal::CaptureStderr();
    ZQ_HLogFmtText(0xC0500000u | 10061, "Соединение");
    ZQ_HLogFmtText(0x80500001u, "Предупреждение");
    ZQ_HLogFmtText(0, "Сведения");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[C050274D] Соединение\n[80500001] Предупреждение\nСведения\n");
}

// The two top bits decide the priority: both set is an error, only the highest a warning, anything
// else information. 0xBFFFFFFF and 0x7FFFFFFF are the last values before each boundary. The text
// is taken as it stands, so the percent signs in "100% ready %s" survive, and null counts as
// empty.
TEST(SyslogOutput, LineCarriesTheCodeAndPriorityFollowsTheKindOfCode) {
    const struct {
        TResult code;
        const char* text;
        const char* line;
        int priority;
    } cases[] = {
        {0xC0800105u, "Ключ не найден", "0xC0800105: Ключ не найден", LOG_ERR},
        {0xC0000000u, "", "0xC0000000: ", LOG_ERR},
        {0xBFFFFFFFu, "почти ошибка", "0xBFFFFFFF: почти ошибка", LOG_WARNING},
        {0x80900001u, "СОС пуст", "0x80900001: СОС пуст", LOG_WARNING},
        {0x7FFFFFFFu, "успех", "0x7FFFFFFF: успех", LOG_INFO},
        {0, "WINAPI DllEntryPoint", "0x00000000: WINAPI DllEntryPoint", LOG_INFO},
        {0, "100% ready %s", "0x00000000: 100% ready %s", LOG_INFO},
        {0xC0500001u, nullptr, "0xC0500001: ", LOG_ERR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(csSyslogLine(c.code, c.text), c.line);
        EXPECT_EQ(csSyslogPriority(c.code), c.priority);
    }
}

TEST_F(LoggingTest, DebugTextOnlyUnderAnEnabledMask) {
    csSetDisplayFunc(display);
    csOutDbgText(0x20004000u, "скрыто %d", 1);
    csLogFmtText(0x20004000u, "скрыто %d", 2);
    // The setter returns the earlier mask, zero here, which is why the two lines above were
    // dropped.
    EXPECT_EQ(csSetDbgOutMask(0x00004000u), 0u);
    // One shared bit is enough: 0x20004000 and 0x00004000 have 0x00004000 in common. The next call
    // shares no bit with the mask and shows nothing.
    csOutDbgText(0x20004000u, "**LyX_FileExistsEx result: %d ", 0);
    csOutDbgText(0x80000000u, "чужой бит");
    // This variant goes to the log receiver with code 0, while csOutDbgText goes to the display
    // function.
    csLogFmtText(0x00004000u, "в журнал");
    EXPECT_EQ(csGetDbgOutMask(), 0x00004000u);

    ASSERT_EQ(g_displayed.size(), 1u);
    EXPECT_EQ(g_displayed[0], "**LyX_FileExistsEx result: 0 ");
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].code, 0u);
    EXPECT_EQ(g_received[0].text, "в журнал");
}

TEST_F(LoggingTest, MaskDescriptorsAreNamedOnce) {
    // Counting from the present size keeps the test independent of descriptors that are already
    // registered.
    const std::size_t before = getDbgMaskDesctiptors().size();
    csAddDbgMaskDescriptor(0x40000000u, "Сокеты");
    // A second name for the same mask replaces the caption, so the list grows by one and not by
    // two.
    csAddDbgMaskDescriptor(0x40000000u, "Сокеты и кадры");
    const auto descriptors = getDbgMaskDesctiptors();
    ASSERT_EQ(descriptors.size(), before + 1);
    EXPECT_EQ(descriptors.back().mask, 0x40000000u);
    EXPECT_EQ(descriptors.back().caption, "Сокеты и кадры");
}

TEST_F(LoggingTest, LinesFromManyThreadsArriveWholeAndInOrderPerThread) {
    constexpr int kThreads = 8;
    constexpr int kLinesEach = 2000;
    g_grabberPrevious = csSetZQ_HLogOutFunc(grab);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLinesEach; ++i) {
                // The thread number serves as the code, so the check below can sort the mixed
                // lines back into their threads.
                ZQ_HLogFmtText(static_cast<TResult>(t), "поток %d строка %d", t, i);
            }
        });
    }
    // The output is swapped back and forth while the threads write: no line may be lost.
    for (int i = 0; i < 200; ++i) {
        // Both choices end in receive, so the total does not depend on timing. How many lines pass
        // through grab does, and is not checked.
        csSetZQ_HLogOutFunc(i % 2 == 0 ? g_grabberPrevious : grab);
    }
    for (auto& thread : threads) {
        thread.join();
    }
    csSetZQ_HLogOutFunc(g_grabberPrevious);

    // Eight threads with 2000 lines each must give exactly 16000.
    ASSERT_EQ(g_received.size(), static_cast<std::size_t>(kThreads * kLinesEach));
    std::map<TResult, int> next;
    for (const Line& line : g_received) {
        // A new code starts at 0 in the map, so each thread's lines must count up from 0 without a
        // gap or repeat.
        const int expected = next[line.code]++;
        ASSERT_EQ(line.text,
                  "поток " + std::to_string(line.code) + " строка " + std::to_string(expected));
    }
    EXPECT_EQ(next.size(), static_cast<std::size_t>(kThreads));
}

}  // namespace
