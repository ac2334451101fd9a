// Byte layout of the message header and of query frames, their checks and the code table.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <baselib/crc.h>

#include "securelink/query.h"
#include "securelink/querycodes.h"

namespace {

// Reads four bytes as a little-endian number whatever the host's byte order. The top byte is
// widened to unsigned first: as an int, a value of 0x80 or more shifted by 24 would not fit.
std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

TEST(DataHeader, BareHeaderBytes) {
    TCSSocketsDataHeader header;
    // A leftover CRC must not survive init(), so the expected bytes start with four zeros. The
    // size of 16 is the header alone, with no control block behind it.
    header.crc = 7;
    header.init();
    const std::uint8_t expected[16] = {0, 0, 0, 0, 16, 0, 0, 0, 'C', 'S', 'H', 'M', 100, 0, 1, 0};
    EXPECT_EQ(0, std::memcmp(&header, expected, sizeof expected));
}

TEST(DataHeader, MagicAndRevision) {
    struct Case {
        std::uint32_t magic;
        std::uint16_t revision;
        TResult expected;
    };
    // Revision 100 is the lowest one accepted, and a newer one passes too. The last magic reads
    // 'DSHM' in memory instead of 'CSHM', so a single wrong byte is enough to refuse the header.
    const Case cases[] = {{VERDAN_SOCK_MAGIC, 99, kSrvErrBadFormat},
                          {VERDAN_SOCK_MAGIC, 100, kResultOk},
                          {VERDAN_SOCK_MAGIC, 101, kResultOk},
                          {0x4D485344u, 100, kSrvErrBadFormat}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.revision);
        TCSSocketsDataHeader header;
        header.magic = c.magic;
        header.revision = c.revision;
        EXPECT_EQ(c.expected, header.check());
    }
}

TEST(DataHeader, FrameSizesOutsideTheLimitsAreRefused) {
    struct Case {
        std::uint32_t size;
        TResult expected;
    };
    // The smallest frame is 32 bytes, the 16 of the header and the 16 of the control block, and
    // the payload grows in steps of 8. That refuses 44, which leaves 12 bytes of payload. The last
    // two sizes keep to the step and are refused for being too large.
    const Case cases[] = {{16, kSrvErrBadFormat},
                          {31, kSrvErrBadFormat},
                          {32, kResultOk},
                          {44, kSrvErrBadFormat},
                          {48, kResultOk},
                          {kMaxQueryFrameSize, kResultOk},
                          {kMaxQueryFrameSize + 8, kSrvErrBadFormat},
                          {0xFFFFFFF8u, kSrvErrBadFormat}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        TCSSocketsDataHeader header;
        header.size = c.size;
        EXPECT_EQ(c.expected, header.checkFrame());
    }
}

TEST(QueryFrame, RoundEncodeBuffSize) {
    // Sizes go up to the next multiple of 8. An exact multiple stays as it is, and an empty
    // payload gets no padding block.
    const std::pair<unsigned, unsigned> cases[] = {{0, 0}, {1, 8}, {7, 8}, {8, 8}, {9, 16}};
    for (const auto& [n, rounded] : cases) {
        EXPECT_EQ(rounded, roundEncodeBuffSize(n)) << n;
    }
}

TEST(QueryFrame, KnownQueryIsLaidOutByteForByte) {
    TCVerdanSocketQuery query;
    ASSERT_EQ(kResultOk, query.setData("ABCDEFGHI", 9));
    // Code and flags are set before init(), because the CRC it stores covers them.
    query.data()->control.code = cmLoadObject | kQueryFlagLogged;
    query.data()->control.flags = 0x11223344u;
    query.init();

    // Nine payload bytes are padded to 16, and 32 bytes of header and control block make 48.
    ASSERT_EQ(48u, query.size());
    ASSERT_EQ(48u, query.bufferSize());
    const std::uint8_t* frame = query.queryPtr();
    const std::uint8_t expectedTail[44] = {48,   0,    0,    0,     // size
                                           'C',  'S',  'H',  'M',   // magic
                                           100,  0,    1,    0,     // revision, sender revision
                                           0x11, 0x00, 0x02, 0x01,  // code 0x01020011
                                           0x44, 0x33, 0x22, 0x11,  // flags
                                           0,    0,    0,    0,     // result
                                           9,    0,    0,    0,     // dataSize
                                           'A',  'B',  'C',  'D',  'E', 'F', 'G', 'H',  // payload
                                           'I',  0,    0,    0,    0,   0,   0,   0};   // padding
    // The comparison starts behind the CRC, which is checked separately below.
    EXPECT_EQ(0, std::memcmp(frame + 4, expectedTail, sizeof expectedTail));
    // The CRC covers all that follows its own four bytes, here 48 - 4 = 44 bytes, and is stored in
    // little-endian order.
    EXPECT_EQ(zCrc32(frame + 4, 44), le32(frame));
    EXPECT_EQ(kResultOk, query.check());
}

TEST(QueryFrame, CheckFindsDamage) {
    TCVerdanSocketQuery query;
    ASSERT_EQ(kResultOk, query.setData("payload", 7));
    query.init();

    TCVerdanSocketQuery flipped(query);
    // Changed after init(), so the stored CRC no longer fits the payload.
    flipped.payload()[3] ^= 0x01;
    EXPECT_EQ(kSrvErrBadCrc, flipped.check());

    TCVerdanSocketQuery padded(query);
    // The payload has 7 bytes, so index 7 is the one byte of padding.
    padded.payload()[7] = 1;  // padding belongs to the CRC as well
    EXPECT_EQ(kSrvErrBadCrc, padded.check());

    TCVerdanSocketQuery lying(query);
    lying.data()->control.dataSize = 9;  // says more than the frame holds
    // A second init() makes the CRC fit again, so only the size test can refuse the frame: 9 bytes
    // are claimed where 7 were padded to 8.
    lying.init();
    EXPECT_EQ(kSrvErrBadFormat, lying.check());

    TCVerdanSocketQuery oversized(query);
    // The buffer holds 40 bytes. Expecting a format error and not a CRC error shows that the size
    // is compared first; a CRC over 48 bytes would read past the buffer.
    oversized.data()->header.size = 48;  // more than the buffer behind it
    EXPECT_EQ(kSrvErrBadFormat, oversized.check());
}

TEST(QueryFrame, AllocateKeepsHeadAndClearKeepsNothingElse) {
    TCVerdanSocketQuery query;
    query.data()->control.code = cmSelectObjects;
    // 100 bytes are padded to 104. The code set before must survive, so a caller may fill the
    // control block before it allocates the payload.
    ASSERT_EQ(kResultOk, query.allocate(100));
    EXPECT_EQ(32u + 104u, query.size());
    EXPECT_EQ(static_cast<std::uint32_t>(cmSelectObjects), query.data()->control.code);
    // One byte over the limit is refused with an error code.
    EXPECT_EQ(kSrvErrWrite, query.allocate(kMaxQueryPayloadSize + 1));

    query.clear();
    EXPECT_EQ(32u, query.size());
    // The control block is zeroed, but the header keeps its magic, so the cleared query can be
    // filled again.
    EXPECT_EQ(0u, query.data()->control.code);
    EXPECT_EQ(VERDAN_SOCK_MAGIC, query.data()->header.magic);
}

TEST(QueryFrame, DataAccessStaysWithinThePayload) {
    TCVerdanSocketQuery query;
    ASSERT_EQ(kResultOk, query.setData("0123456789", 10));
    char out[4] = {};
    // Offset 6 plus 4 bytes ends exactly at the tenth byte; offset 7 would need an eleventh.
    EXPECT_EQ(kResultOk, query.getDataEx(6, out, 4));
    EXPECT_EQ(0, std::memcmp(out, "6789", 4));
    EXPECT_EQ(kSrvErrRead, query.getDataEx(7, out, 4));
    // In 32 bits this offset plus 2 wraps round to 1, so a bounds check that simply adds the two
    // would let it through.
    EXPECT_EQ(kSrvErrRead, query.getDataEx(0xFFFFFFFFu, out, 2));
}

TEST(QueryFrame, VectorsRoundTripAndShortPayloadsFail) {
    TCVerdanSocketQuery query;
    const TCVector<std::uint32_t> written = {1, 2, 0xDEADBEEF};
    ASSERT_EQ(kResultOk, query.writeVector(written));
    // A vector is written as a 4-byte count and then its items: 4 + 3 * 4 = 16.
    EXPECT_EQ(16u, query.dataSize());
    TCVector<std::uint32_t> read;
    EXPECT_EQ(3u, query.readVector(read));
    EXPECT_EQ(written, read);

    const std::uint8_t shortPayload[8] = {3, 0, 0, 0, 1, 0, 0, 0};  // count 3, one item
    ASSERT_EQ(kResultOk, query.setData(shortPayload, sizeof shortPayload));
    EXPECT_EQ(kSrvErrRead, query.readVector(read));
    // Two bytes are too few even for the count.
    ASSERT_EQ(kResultOk, query.setData(shortPayload, 2));
    EXPECT_EQ(kSrvErrRead, query.readVector(read));
}

// A received frame whose control block claims more payload than arrived, read without check():
// every reader stops at the buffer's end.
TEST(QueryFrame, ReadersStayWithinTheBufferWhenDataSizeLies) {
    TCVerdanSocketQuery query;
    const std::uint8_t payload[8] = {0xE8, 0x03, 0, 0, 7, 0, 0, 0};  // count 1000, one item
    ASSERT_EQ(kResultOk, query.setData(payload, sizeof payload));
    query.data()->control.dataSize = 4096;
    ASSERT_NE(kResultOk, query.check());

    // The frame really holds 40 - 32 = 8 payload bytes, and this value is what the readers must go
    // by, not the 4096 claimed.
    EXPECT_EQ(8u, query.availableDataSize());
    TCVector<std::uint32_t> words;
    EXPECT_EQ(kSrvErrRead, query.readVector(words));
    std::uint8_t out[16] = {};
    // Offset 4 plus 8 bytes would end at 12, past the 8 that are there; the next read ends exactly
    // at 8.
    EXPECT_EQ(kSrvErrRead, query.getDataEx(4, out, 8));
    EXPECT_EQ(kResultOk, query.getDataEx(4, out, 4));
    TCMemoryIOStream stream;
    EXPECT_EQ(8u, query.toStream(stream));

    const std::uint32_t one = 1;  // count 1: the item really is there
    // Only the count is overwritten. The item 7 behind it stays, and dataSize still claims 4096.
    std::memcpy(query.payload(), &one, sizeof one);
    EXPECT_EQ(1u, query.readVector(words));
    EXPECT_EQ(7u, words.at(0));
}

TEST(QueryFrame, PaddingCarriesNothingOfAnEarlierPayload) {
    TCVerdanSocketQuery query;
    ASSERT_EQ(kResultOk, query.setData("SSSSSSSSSSSSSSSS", 16));
    // The count and two items take 12 bytes, padded to 16, so the frame size does not change and
    // bytes 12 to 15 would still hold 'S' if they were not cleared.
    ASSERT_EQ(kResultOk, query.writeVector(TCVector<std::uint32_t>{7, 8}));
    ASSERT_EQ(48u, query.size());
    const std::uint8_t zeros[4] = {};
    EXPECT_EQ(0, std::memcmp(query.payload() + 12, zeros, sizeof zeros));
    ASSERT_EQ(kResultOk, query.setData("SSSSSSSS", 8));
    ASSERT_EQ(kResultOk, query.setData("ab", 2));  // the same frame size: the buffer stays
    EXPECT_EQ(40u, query.size());
    // Two overlapping comparisons, bytes 2 to 5 and 4 to 7, cover the six bytes of padding.
    EXPECT_EQ(0, std::memcmp(query.payload() + 2, zeros, sizeof zeros));
    EXPECT_EQ(0, std::memcmp(query.payload() + 4, zeros, sizeof zeros));
}

TEST(QueryFrame, AssignmentCopiesFrameAndConnection) {
    // The address is a mere marker: the test compares it and never uses the socket behind it.
    TCVerdanSocketQuery source(reinterpret_cast<TCClientSocket*>(0x10));
    ASSERT_EQ(kResultOk, source.setData("xyz", 3));
    source.data()->control.result = 5;
    source.init();
    TCVerdanSocketQuery copy;
    copy = source;
    EXPECT_EQ(source.connection(), copy.connection());
    ASSERT_EQ(source.size(), copy.size());
    EXPECT_EQ(0, std::memcmp(source.queryPtr(), copy.queryPtr(), source.size()));
}

TEST(QueryFrame, ControlBlockInit) {
    // The values are code, flags, result and dataSize in that order. An answer takes over the
    // first two and gets its own result, while the request's dataSize of 12 must not be carried
    // over.
    TCSQueryControlBlock request{cmAuthRequest | kQueryFlagLogged, 9, 0, 12};
    EXPECT_EQ(kQueryKindLogin, request.kind());
    TCSQueryControlBlock answer;
    answer.init(&request, 0xC0500008u);
    EXPECT_EQ(request.code, answer.code);
    EXPECT_EQ(9u, answer.flags);
    EXPECT_EQ(0xC0500008u, answer.result);
    EXPECT_EQ(0u, answer.dataSize);
}

TEST(QueryCodes, TraceNames) {
    // Names are compared letter by letter as the table spells them. A code without a name comes
    // back as hexadecimal text without leading zeros, so 0x04010010 gives "0x4010010".
    const std::pair<std::uint32_t, const char*> cases[] = {{0x1010010, "cmLogin"},
                                                           {0x1010013, "cmLogout"},
                                                           {0x08020058, "cmUpdateRecord"},
                                                           {0x30001, "cmGetSereverStatus"},
                                                           {0x200062, "cmNProduseCertificate"},
                                                           {0x800040, "cmAutoConfirm"},
                                                           {0x3020020, "cmProduseCertificate"},
                                                           {0x20040, "0x20040"},
                                                           {0x04010010, "0x4010010"}};
    for (const auto& [code, name] : cases) {
        EXPECT_EQ(name, getQueryCodeName(code)) << std::hex << code;
    }
}

}  // namespace
