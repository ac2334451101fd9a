// The log message records of the CA administration interface: their wire form, their captions
// and the sorted vector.
#include <gtest/gtest.h>

#include <cstring>

#include <baselib/translation.h>

#include "securelink/casadmlog.h"
#include "securelink/castream.h"

namespace {

TEST(CasAdmLog, RecordTravelsInItsWireForm) {
    TCCAStream stream;
    ASSERT_EQ(kResultOk, TCLogMsg(7, 0x40900004u, "текст", 0x1122334455667788ull).writeTo(stream));
    const std::size_t textLength = std::strlen("текст");
    ASSERT_EQ(4 + 4 + 1 + textLength + 8, stream.size());
    const std::uint8_t* bytes = stream.data();
    EXPECT_EQ(7, bytes[0]);
    EXPECT_EQ(0x04, bytes[4]);
    EXPECT_EQ(0x40, bytes[7]);
    EXPECT_EQ(textLength, bytes[8]);
    EXPECT_EQ(0, std::memcmp(bytes + 9, "текст", textLength));
    EXPECT_EQ(0x88, bytes[9 + textLength]);

    stream.seek(0);
    TCLogMsg read;
    ASSERT_EQ(kResultOk, read.readFrom(stream));
    EXPECT_EQ(7u, read.number());
    EXPECT_EQ(0x40900004u, read.code());
    EXPECT_EQ("текст", read.text());
    EXPECT_EQ(0x1122334455667788ull, read.time());
}

TEST(CasAdmLog, LongTextIsCutWithoutSplittingACharacter) {
    const TCLogMsg message(0, 0, std::string(300, 'x'), 0);
    EXPECT_EQ(kLogMsgMaxText, message.text().size());
    // 128 two-byte letters: 127 of them fit into 255 bytes.
    std::string cyrillic;
    for (int i = 0; i < 128; ++i) {
        cyrillic += "ж";
    }
    EXPECT_EQ(254u, TCLogMsg(0, 0, cyrillic, 0).text().size());
}

TEST(CasAdmLog, CaptionsFollowTheCode) {
    struct Case {
        std::uint32_t code;
        const char* type;
        const char* mark;
    };
    const Case cases[] = {
        {0x40900004u, "Информация", ""},     {0xC0500014u, "Ошибка", ""},
        {0x00000001u, "Предупреждение", ""}, {0x80500001u, "Предупреждение", ""},
        {0xC8500014u, "Ошибка", "!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const TCLogMsg message(1, c.code, "t", 0);
        EXPECT_EQ(TCString(vdnTranslateString(c.type)), message.typeCaption());
        EXPECT_EQ(c.mark, message.mark());
    }
}

TEST(CasAdmLog, ListsRefuseShortAndLyingStreams) {
    TCCAStream stream;
    const std::vector<TCLogMsg> written = {TCLogMsg(1, 2, "a", 3), TCLogMsg(4, 5, "bb", 6)};
    ASSERT_EQ(kResultOk, TCLogMsg::writeList(stream, written));
    std::vector<TCLogMsg> read;
    stream.seek(0);
    ASSERT_EQ(kResultOk, TCLogMsg::readList(stream, read));
    ASSERT_EQ(2u, read.size());
    EXPECT_EQ("bb", read[1].text());

    // One byte short of the last record.
    TCCAStream shortened;
    shortened.writeRaw(stream.data(), stream.size() - 1);
    shortened.seek(0);
    EXPECT_EQ(kLogMsgShortRead, TCLogMsg::readList(shortened, read));
    // A count far beyond what the stream holds is refused before anything is reserved.
    TCCAStream lying;
    lying.writeUInt32(0xFFFFFFFFu);
    lying.seek(0);
    EXPECT_EQ(kLogMsgShortRead, TCLogMsg::readList(lying, read));
}

TEST(CasAdmLog, VectorSortsByEachKeyWithArrivalBreakingTies) {
    TCLogItemsBaseVector log;
    log.add(TCLogMsg(3, 0xC0500001u, "beta", 10));
    log.add(TCLogMsg(1, 0x40900001u, "Alpha", 30));
    log.add(TCLogMsg(2, 0x40900001u, "alpha", 20));
    ASSERT_EQ(3u, log.count());
    EXPECT_EQ(1u, log.at(0).number());
    EXPECT_EQ(3u, log.at(2).number());

    log.setSortKey(TCLogSortKey::time);
    EXPECT_EQ(3u, log.at(0).number());
    log.setSortKey(TCLogSortKey::text);
    // "Alpha" and "alpha" are equal without regard to case: the earlier arrival comes first.
    EXPECT_EQ(1u, log.at(0).number());
    EXPECT_EQ(2u, log.at(1).number());
    log.setSortKey(TCLogSortKey::code);
    EXPECT_EQ(1u, log.at(0).number());
    EXPECT_EQ(2u, log.at(1).number());
    EXPECT_EQ(3u, log.at(2).number());
    // New records take their place in the order in force.
    log.add(TCLogMsg(9, 0x00000001u, "z", 0));
    EXPECT_EQ(9u, log.at(0).number());
}

}  // namespace
