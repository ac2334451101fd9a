// Descriptor, filter, descriptor-list and object-info records: exact bytes, masks, truncated and
// oversized input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <pkiapi/dbrecords.h>
#include <pkicore/lyxcodes.h>

#include "securelink/castream.h"
#include "securelink/descriptorlist.h"
#include "securelink/errors.h"
#include "securelink/objectinfo.h"
#include "securelink/objlist.h"

namespace {

// Expected bytes, built field by field in the record's order.
class Bytes {
  public:
    // Writes the low byte first whatever the host's byte order: 2425 is 0x0979 and becomes 79 09
    // 00 00. Returning the object lets a record be written as one chain.
    Bytes& u32(std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
        return *this;
    }
    // A text is its byte count followed by the bytes, without a terminator: "AB" gives 02 00 00 00
    // 41 42.
    Bytes& text(const std::string& text) {
        u32(static_cast<std::uint32_t>(text.size()));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    // Writes no length, which suits the fixed-width fields; a block of variable length needs a u32
    // in front of it.
    Bytes& fill(std::uint8_t value, std::size_t n) {
        bytes_.insert(bytes_.end(), n, value);
        return *this;
    }
    const std::vector<std::uint8_t>& get() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
};

// Takes the content from its start and not from the current position, so it can be used straight
// after writing.
std::vector<std::uint8_t> contentOf(const TCCAStream& stream) {
    return {stream.data(), stream.data() + stream.size()};
}

// Writing leaves the position behind the last byte, so without the seek a reader would find
// nothing left.
void loadBytes(TCCAStream& stream, const std::vector<std::uint8_t>& bytes) {
    stream.reset();
    stream.writeRaw(bytes.data(), bytes.size());
    stream.seek(0);
}

// The text bits in record order, each text named after its position.
const std::uint32_t kTextBitsBeforeNumbers[] = {
    lyxFldCaption, lyxFldText2,  lyxFldText3, lyxFldText4,   lyxFldText5,
    lyxFldText6,   lyxFldText7,  lyxFldText8, lyxFldText9,   lyxFldText10,
    lyxFldSerial,  lyxFldText12, lyxFldId,    lyxFldIssuerId};
// The order matters: fullDescriptor and fullRecord both count up from 100 along this array, so
// lyxFldDate1 is 100 and lyxFldFlags, the seventh, is 106.
const std::uint32_t kNumberBits[] = {lyxFldDate1,  lyxFldDate2,     lyxFldValue, lyxFldDateTime,
                                     lyxFldStatus, lyxFldRevReason, lyxFldFlags};

// Uses the bit's decimal value, so each field has a different text and two swapped fields cannot
// go unnoticed.
std::string textFor(std::uint32_t bit) {
    return "t" + std::to_string(bit);
}

// Every field set, with distinct contents.
TLyXDBDescriptor fullDescriptor() {
    TLyXDBDescriptor d;
    d.objectClass = 2;
    for (const std::uint32_t bit : kTextBitsBeforeNumbers) {
        d.setText(bit, textFor(bit));
    }
    std::int32_t number = 100;
    for (const std::uint32_t bit : kNumberBits) {
        d.setNumber(bit, number++);
    }
    for (const std::uint32_t bit : {lyxFldText15, lyxFldText16, lyxFldText17, lyxFldText18}) {
        d.setText(bit, textFor(bit));
    }
    d.setNumber(lyxFldProfileId, 7);
    // Each fixed field gets a filler of its own, so that a field written in another's place
    // changes the bytes.
    std::memset(d.fixed1, 0xF1, sizeof d.fixed1);
    std::memset(d.fixed2, 0xF2, sizeof d.fixed2);
    std::memset(d.fixed3, 0xF3, sizeof d.fixed3);
    std::memset(d.fixed4, 0xF4, sizeof d.fixed4);
    std::memset(d.fixed5, 0xF5, sizeof d.fixed5);
    std::memset(d.fixed6, 0xF6, sizeof d.fixed6);
    d.data = {0xD0, 0xD1, 0xD2};
    // The fixed fields and the data block were filled directly, without a setter, so their
    // presence bits have to be set by hand. All 64 bits are set, so that each optional field is
    // written.
    d.maskA = 0xFFFFFFFFu;
    d.maskB = 0xFFFFFFFFu;
    return d;
}

// The record of fullDescriptor with the masks it travels with.
Bytes fullRecord(std::uint32_t maskA, std::uint32_t maskB) {
    Bytes b;
    // The header is present whatever the masks say: the size tag, mask A, mask B and the class
    // word, 16 bytes in all.
    b.u32(2425).u32(maskA).u32(maskB).u32(2);
    for (const std::uint32_t bit : kTextBitsBeforeNumbers) {
        if (maskA & bit) {
            b.text(textFor(bit));
        }
    }
    std::uint32_t number = 100;
    for (const std::uint32_t bit : kNumberBits) {
        if (maskA & bit) {
            b.u32(number);
        }
        // Counts on even for a field left out, so that the others keep the values fullDescriptor
        // gave them: without lyxFldDate2 the record holds 100 and then 102, not 101.
        ++number;
    }
    for (const std::uint32_t bit : {lyxFldText15, lyxFldText16, lyxFldText17, lyxFldText18}) {
        if (maskA & bit) {
            b.text(textFor(bit));
        }
    }
    if (maskA & lyxFldProfileId) {
        b.u32(7);
    }
    // Mask A governs the first four fields and mask B the last two. No length precedes them in the
    // record, so writer and reader must agree on these widths.
    const struct {
        bool present;
        std::uint8_t value;
        std::size_t width;
    } fixed[] = {
        {(maskA & lyxFldFixed1) != 0, 0xF1, 65},  {(maskA & lyxFldFixed2) != 0, 0xF2, 65},
        {(maskA & lyxFldFixed3) != 0, 0xF3, 65},  {(maskA & lyxFldFixed4) != 0, 0xF4, 129},
        {(maskB & lyxFldBFixed5) != 0, 0xF5, 33}, {(maskB & lyxFldBFixed6) != 0, 0xF6, 129}};
    for (const auto& field : fixed) {
        if (field.present) {
            b.fill(field.value, field.width);
        }
    }
    if (maskA & lyxFldData) {
        // The data block closes the record: its length, 3, and then its bytes.
        b.u32(3).fill(0xD0, 1).fill(0xD1, 1).fill(0xD2, 1);
    }
    return b;
}

TEST(DescriptorRecord, EveryPresenceBitGivesTheExactRecord) {
    TLyXDBDescriptor d = fullDescriptor();
    TCCAStream stream;
    ASSERT_EQ(kResultOk, stream.writeLyXDBDescriptor(d));
    EXPECT_EQ(fullRecord(0xFFFFFFFFu, 0xFFFFFFFFu).get(), contentOf(stream));

    stream.seek(0);
    TLyXDBDescriptor back;
    ASSERT_EQ(kResultOk, stream.readLyXDBDescriptor(back));
    // Nothing may be left over: in a list the next record starts right where this one ends.
    EXPECT_EQ(0u, stream.remaining());
    for (const std::uint32_t bit : kTextBitsBeforeNumbers) {
        EXPECT_EQ(textFor(bit), back.text(bit)) << bit;
    }
    // 33554432 is 2 to the power of 25, the value of lyxFldText18, as textFor spells it.
    EXPECT_EQ("t33554432", back.text(lyxFldText18));
    EXPECT_EQ(106, back.flags);
    EXPECT_EQ(7, back.profileId);
    EXPECT_EQ(0, std::memcmp(d.fixed6, back.fixed6, sizeof d.fixed6));
    EXPECT_EQ(d.data, back.data);
}

TEST(DescriptorRecord, IgnoredFieldsAreNeitherWrittenNorKept) {
    struct Case {
        const char* name;
        // One 64-bit word covers both masks: the low half holds bits of mask A, the high half bits
        // of mask B. A mask B constant must be widened before it is shifted by 32, since shifting
        // a 32-bit value that far is undefined.
        std::uint64_t ignored;
    };
    const Case cases[] = {
        {"caption", lyxFldCaption},
        {"identifier and a date", lyxFldId | lyxFldDate2},
        {"text 18 and the profile", lyxFldText18 | lyxFldProfileId},
        {"fixed field 6 of mask B and the data block",
         (static_cast<std::uint64_t>(lyxFldBFixed6) << 32) | lyxFldData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLyXDBDescriptor d = fullDescriptor();
        TCCAStream stream;
        stream.setIgnoredDBFields(c.ignored);
        ASSERT_EQ(kResultOk, stream.writeLyXDBDescriptor(d));
        // What travels is the full mask without the ignored bits. With only the caption ignored,
        // mask A loses that one bit and mask B stays 0xFFFFFFFF.
        const auto maskA = static_cast<std::uint32_t>(~c.ignored);
        const auto maskB = static_cast<std::uint32_t>(~(c.ignored >> 32));
        EXPECT_EQ(fullRecord(maskA, maskB).get(), contentOf(stream));
        EXPECT_EQ(maskA, d.maskA);  // the descriptor keeps the reduced masks
        EXPECT_EQ(maskB, d.maskB);
    }
}

TEST(DescriptorRecord, ReaderDropsIgnoredBitsFromTheMasks) {
    // A record carrying only the caption, read by a stream that ignores the caption: the
    // reader's mask loses the bit, so the caption is not taken and the bytes stay unread.
    TCCAStream stream;
    loadBytes(stream, Bytes().u32(2425).u32(lyxFldCaption).u32(0).u32(2).text("cap").get());
    stream.setIgnoredDBFields(lyxFldCaption);
    TLyXDBDescriptor d;
    ASSERT_EQ(kResultOk, stream.readLyXDBDescriptor(d));
    EXPECT_EQ(0u, d.maskA);
    EXPECT_EQ("", d.text(lyxFldCaption));
    // The unread caption takes 7 bytes: 4 for its length and 3 for "cap". The reader does not skip
    // a field it ignores, so writer and reader need the same ignored fields to stay in step.
    EXPECT_EQ(7u, stream.remaining());
}

TEST(DescriptorRecord, CutTextKeepsTheFieldsAfterIt) {
    // 200 characters are more than this field keeps. The reader stores the first 64 but must still
    // consume all 200, or it would take text bytes for the length of the serial that follows.
    const std::string longText(200, 'x');
    TCCAStream stream;
    loadBytes(stream, Bytes()
                          .u32(2425)
                          .u32(lyxFldText10 | lyxFldSerial)
                          .u32(0)
                          .u32(9)
                          .text(longText)
                          .text("0A1B")
                          .get());
    TLyXDBDescriptor d;
    ASSERT_EQ(kResultOk, stream.readLyXDBDescriptor(d));
    EXPECT_EQ(std::string(64, 'x'), d.text(lyxFldText10));
    EXPECT_EQ("0A1B", d.text(lyxFldSerial));
}

TEST(DescriptorRecord, TruncatedAndOversizedRecordsAreRefused) {
    const std::vector<std::uint8_t> full = fullRecord(0xFFFFFFFFu, 0xFFFFFFFFu).get();
    TCCAStream stream;
    // Every cut of the record fails with the read code and allocates nothing beyond the input.
    for (std::size_t cut = 0; cut < full.size(); cut += 7) {
        SCOPED_TRACE(cut);
        loadBytes(stream, std::vector<std::uint8_t>(full.begin(), full.begin() + cut));
        TLyXDBDescriptor d;
        EXPECT_EQ(kLyXBadParameter, stream.readLyXDBDescriptor(d));
    }
    // A data block or a text longer than what follows.
    const std::vector<std::uint8_t> lying[] = {
        Bytes().u32(2425).u32(lyxFldData).u32(0).u32(2).u32(0xFFFFFFF0u).fill(0, 8).get(),
        Bytes().u32(2425).u32(lyxFldCaption).u32(0).u32(2).u32(0x7FFFFFFFu).fill('a', 8).get(),
    };
    // The lengths claim almost 4 GB and almost 2 GB with 8 bytes behind them. They have to be
    // checked against the bytes that remain before any memory is sized by them.
    for (const auto& bytes : lying) {
        loadBytes(stream, bytes);
        TLyXDBDescriptor d;
        EXPECT_EQ(kLyXBadParameter, stream.readLyXDBDescriptor(d));
        EXPECT_TRUE(d.data.empty());
    }
}

// The tail is the filter word and 32 bytes of filter data, 36 bytes in all. It has no presence
// bit: the size tag alone tells the reader whether it is there.
TEST(FilterRecord, TailFollowsOnlyALargerSizeTag) {
    TLyXDBFilter filter;
    filter.objectClass = 3;
    filter.setText(lyxFldId, "AB");
    filter.filterWord = 0x01020304u;
    std::memset(filter.filterData, 0x5C, sizeof filter.filterData);
    TCCAStream stream;
    ASSERT_EQ(kResultOk, stream.writeLyXDBFilter(filter));
    EXPECT_EQ(Bytes()
                  .u32(kLyXDBFilterSize)
                  .u32(lyxFldId)
                  .u32(0)
                  .u32(3)
                  .text("AB")
                  .u32(0x01020304u)
                  .fill(0x5C, 32)
                  .get(),
              contentOf(stream));
    stream.seek(0);
    TLyXDBFilter back;
    ASSERT_EQ(kResultOk, stream.readLyXDBFilter(back));
    EXPECT_EQ(0x01020304u, back.filterWord);
    EXPECT_EQ(0x5C, back.filterData[31]);

    // Tag 2425: no tail is read, the next word stays in the stream.
    loadBytes(stream, Bytes().u32(2425).u32(0).u32(0).u32(3).u32(99).get());
    // A value other than 0 beforehand shows that reading a record without a tail resets the word
    // and does not keep the old one.
    back.filterWord = 5;
    ASSERT_EQ(kResultOk, stream.readLyXDBFilter(back));
    EXPECT_EQ(0u, back.filterWord);
    // The 99 behind the header stays unread, because with this tag it belongs to whatever comes
    // next.
    EXPECT_EQ(4u, stream.remaining());

    // A larger tag with a short tail.
    loadBytes(stream, Bytes().u32(kLyXDBFilterSize).u32(0).u32(0).u32(3).fill(0, 35).get());
    // 35 bytes follow, one short of the tail's 36.
    EXPECT_EQ(kLyXBadParameter, stream.readLyXDBFilter(back));
}

// The caller owns the result; the tests put it into a unique_ptr at once.
TLyXDBDescriptor* newDescriptor(const char* id) {
    auto* d = new TLyXDBDescriptor;
    d->objectClass = 2;
    d->setText(lyxFldId, id);
    return d;
}

TEST(DescriptorList, RoundTripsAndCountsOnlyRecordsWritten) {
    TLyXDBDescriptorList list;
    list.add(std::unique_ptr<TLyXDBDescriptor>(newDescriptor("B")));
    // A data block beyond the stream's record limit cannot be written: it is left out, and the
    // count says so.
    TLyXDBDescriptor* tooBig = list.add(std::unique_ptr<TLyXDBDescriptor>(newDescriptor("X")));
    // The pointer returned by add stays usable while the list owns the descriptor, so it can be
    // changed after it was added. This is one byte over the limit.
    tooBig->data.resize(kMaxStreamRecordLength + 1);
    // Filling data directly does not mark it as present. Without this bit the block would be left
    // out and the record would be written after all.
    tooBig->maskA |= lyxFldData;
    list.add(std::unique_ptr<TLyXDBDescriptor>(newDescriptor("A")));

    TCCAStream stream;
    // Two of the three are written, and the count in the stream must say 2 as well, or the reader
    // would look for a third record.
    EXPECT_EQ(2u, list.write(stream));
    stream.seek(0);
    TLyXDBDescriptorList back;
    EXPECT_EQ(2u, back.read(stream));
    EXPECT_EQ(0u, stream.remaining());
    ASSERT_EQ(2u, back.count());
    // Records keep the order in which they were added; "B" before "A" shows that nothing sorts
    // them.
    EXPECT_EQ("B", back.at(0)->text(lyxFldId));
    EXPECT_EQ("A", back.at(1)->text(lyxFldId));
}

// The same serial under another class word is another object; a descriptor without a serial
// matches no text, not even an empty one.
TEST(DescriptorList, LookUpsMatchClassWordAndSerial) {
    TLyXDBDescriptorList list;
    const auto withSerial = [&list](std::uint32_t objectClass, const char* id, const char* serial) {
        TLyXDBDescriptor* d = list.add(std::unique_ptr<TLyXDBDescriptor>(newDescriptor(id)));
        // Replaces the class word 2 that newDescriptor sets.
        d->objectClass = objectClass;
        if (serial != nullptr) {
            d->setText(lyxFldSerial, serial);
        }
        return d;
    };
    // Comes first, so that a search treating a missing serial as an empty text would return it for
    // "" below.
    withSerial(lyxClassCertificate, "none", nullptr);
    const TLyXDBDescriptor* request = withSerial(lyxClassRequest, "req", "5A");
    const TLyXDBDescriptor* certificate = withSerial(lyxClassCertificate, "cert", "5A");
    // Same class word and serial as the entry before it: the look-ups must return the earlier one.
    withSerial(lyxClassCertificate, "later", "5A");

    EXPECT_EQ(certificate, list.bySerial(lyxClassCertificate, "5A"));
    EXPECT_EQ(request, list.bySerial(lyxClassRequest, "5A"));
    // Given the serial and not the identifier "cert", byID finds the same descriptor as bySerial.
    EXPECT_EQ(certificate, list.byID(lyxClassCertificate, "5A"));
    EXPECT_EQ(nullptr, list.bySerial(lyxClassRevRequest, "5A"));
    // The whole serial has to match, not just its beginning.
    EXPECT_EQ(nullptr, list.bySerial(lyxClassCertificate, "5"));
    EXPECT_EQ(nullptr, list.bySerial(lyxClassCertificate, ""));
    EXPECT_EQ(nullptr, list.bySerial(lyxClassCertificate, nullptr));
}

TEST(DescriptorList, ReadingStopsAtTheFirstBadRecord) {
    TCCAStream stream;
    // The second record claims a text of 50 bytes, but only 41 follow: 20 of filler and the 21 of
    // the third record. Records carry no marker to search for, so after a bad one the reader
    // cannot find the next, and "C" is lost although it is well formed.
    loadBytes(stream, Bytes()
                          .u32(3)
                          .u32(2425)
                          .u32(lyxFldId)
                          .u32(0)
                          .u32(2)
                          .text("A")
                          .u32(2425)
                          .u32(lyxFldId)
                          .u32(0)
                          .u32(2)
                          .u32(50)
                          .fill('z', 20)
                          .u32(2425)
                          .u32(lyxFldId)
                          .u32(0)
                          .u32(2)
                          .text("C")
                          .get());
    TLyXObjList list(2);
    EXPECT_EQ(1u, stream.readLyXDBList(list));
    ASSERT_NE(nullptr, list.byID("A"));
    EXPECT_EQ(nullptr, list.byID("C"));

    // A count that cannot fit into what remains is refused before anything is made.
    loadBytes(stream, Bytes().u32(0x10000000u).fill(0, 32).get());
    // The same return value carries a count on success and an error code here, so a caller has to
    // tell them apart. A record takes at least its 16-byte header, so 32 bytes can hold two at
    // most, far from the 0x10000000 claimed.
    EXPECT_EQ(kLyXBadParameter, stream.readLyXDBList(list));
}

TEST(ObjectInfoList, RoundTripsWithKindsAndStopsAtABadItem) {
    TLyXObjectNtfList list;
    TLyXDBDescriptor record;
    record.objectClass = 9;
    record.setText(lyxFldId, "R1");
    list.add(std::make_unique<TLyXObjectNtfInfo>(record, 3));
    // The same record with another kind, so that the two items differ only in what the kind field
    // carries.
    list.add(std::make_unique<TLyXObjectNtfInfo>(record, 2));
    TCCAStream stream;
    ASSERT_EQ(kResultOk, stream.writeObjectInfoList(list));

    stream.seek(0);
    TLyXObjectNtfList back;
    ASSERT_EQ(kResultOk, stream.readObjectInfoList(back));
    ASSERT_EQ(2u, back.count());
    EXPECT_EQ(9, back.ntfAt(0)->objectClass());
    EXPECT_EQ("R1", back.ntfAt(0)->id());
    EXPECT_EQ(3, back.ntfAt(0)->kind());
    EXPECT_EQ(2, back.ntfAt(1)->kind());
    EXPECT_EQ(nullptr, back.ntfAt(1)->record());  // the record pointer does not travel

    // The second item cut short: the first is kept, the bad one is not.
    stream.setSize(stream.size() - 1);
    stream.seek(0);
    TLyXObjectNtfList cut;
    // A short item gives the read error of the SRV facility here, not the kLyXBadParameter of the
    // descriptor records.
    EXPECT_EQ(kSrvErrRead, stream.readObjectInfoList(cut));
    EXPECT_EQ(1u, cut.count());
}

}  // namespace
