// TCCAStream: database descriptor and filter records and descriptor lists.
#include <cstring>
#include <memory>

#include <pkiapi/dbrecords.h>
#include <pkicore/lyxcodes.h>

#include "securelink/castream.h"
#include "securelink/descriptorlist.h"
#include "securelink/objlist.h"

namespace {

enum class FieldKind { text, number, raw };

// One field of the record: its presence bit (in mask A, or in mask B), its member and width.
struct DescriptorField {
    FieldKind kind;
    bool inMaskB;
    std::uint32_t bit;
    std::uint8_t* (*member)(TLyXDBDescriptor&);
    std::size_t width;
};

#define LYX_FIELD(kind, inMaskB, bit, name)                                               \
    DescriptorField {                                                                     \
        FieldKind::kind, inMaskB, bit,                                                    \
            [](TLyXDBDescriptor& d) { return reinterpret_cast<std::uint8_t*>(&d.name); }, \
            sizeof(TLyXDBDescriptor::name)                                                \
    }

// The record's order; the attached data block (A & 0x4000000) follows them.
const DescriptorField kDescriptorFields[] = {
    LYX_FIELD(text, false, lyxFldCaption, caption),
    LYX_FIELD(text, false, lyxFldText2, text2),
    LYX_FIELD(text, false, lyxFldText3, text3),
    LYX_FIELD(text, false, lyxFldText4, text4),
    LYX_FIELD(text, false, lyxFldText5, text5),
    LYX_FIELD(text, false, lyxFldText6, text6),
    LYX_FIELD(text, false, lyxFldText7, text7),
    LYX_FIELD(text, false, lyxFldText8, text8),
    LYX_FIELD(text, false, lyxFldText9, text9),
    LYX_FIELD(text, false, lyxFldText10, text10),
    LYX_FIELD(text, false, lyxFldSerial, serial),
    LYX_FIELD(text, false, lyxFldText12, text12),
    LYX_FIELD(text, false, lyxFldId, id),
    LYX_FIELD(text, false, lyxFldIssuerId, issuerId),
    LYX_FIELD(number, false, lyxFldDate1, date1),
    LYX_FIELD(number, false, lyxFldDate2, date2),
    LYX_FIELD(number, false, lyxFldValue, value),
    LYX_FIELD(number, false, lyxFldDateTime, dateTime),
    LYX_FIELD(number, false, lyxFldStatus, status),
    LYX_FIELD(number, false, lyxFldRevReason, revReason),
    LYX_FIELD(number, false, lyxFldFlags, flags),
    LYX_FIELD(text, false, lyxFldText15, text15),
    LYX_FIELD(text, false, lyxFldText16, text16),
    LYX_FIELD(text, false, lyxFldText17, text17),
    // Text 18 travels before the profile identifier, although its bit is the higher one.
    LYX_FIELD(text, false, lyxFldText18, text18),
    LYX_FIELD(number, false, lyxFldProfileId, profileId),
    LYX_FIELD(raw, false, lyxFldFixed1, fixed1),
    LYX_FIELD(raw, false, lyxFldFixed2, fixed2),
    LYX_FIELD(raw, false, lyxFldFixed3, fixed3),
    LYX_FIELD(raw, false, lyxFldFixed4, fixed4),
    LYX_FIELD(raw, true, lyxFldBFixed5, fixed5),
    LYX_FIELD(raw, true, lyxFldBFixed6, fixed6),
};
#undef LYX_FIELD

static_assert(sizeof(std::int32_t) == 4);

bool present(const TLyXDBDescriptor& descriptor, const DescriptorField& field) {
    return ((field.inMaskB ? descriptor.maskB : descriptor.maskA) & field.bit) != 0;
}

// Size tag, both masks and the class word.
constexpr std::size_t kMinDescriptorRecord = 16;
constexpr std::size_t kFilterTailSize = 4 + sizeof(TLyXDBFilter::filterData);

}  // namespace

TResult TCCAStream::writeDescriptorFields(TLyXDBDescriptor& descriptor) {
    descriptor.maskA &= includedA_;
    descriptor.maskB &= includedB_;
    bool written = !isErrorCode(writeUInt32(descriptor.recordSize())) &&
                   !isErrorCode(writeUInt32(descriptor.maskA)) &&
                   !isErrorCode(writeUInt32(descriptor.maskB)) &&
                   !isErrorCode(writeUInt32(descriptor.objectClass));
    for (const DescriptorField& field : kDescriptorFields) {
        if (!written || !present(descriptor, field)) {
            continue;
        }
        std::uint8_t* member = field.member(descriptor);
        if (field.kind == FieldKind::text) {
            // A text that fills its buffer has no terminator; it travels cut to capacity - 1.
            const std::size_t length =
                strnlen(reinterpret_cast<const char*>(member), field.width - 1);
            written = !isErrorCode(writeBuffer(member, static_cast<unsigned>(length)));
        } else {
            written = !isErrorCode(writeRaw(member, field.width));
        }
    }
    if (written && descriptor.has(lyxFldData)) {
        written = !isErrorCode(
            writeBuffer(descriptor.data.data(), static_cast<unsigned>(descriptor.data.size())));
    }
    return written ? kResultOk : kLyXShortWrite;
}

TResult TCCAStream::readDescriptorFields(TLyXDBDescriptor& descriptor, std::uint32_t& sizeTag) {
    descriptor.clear();
    if (isErrorCode(readUInt32(sizeTag)) || isErrorCode(readUInt32(descriptor.maskA)) ||
        isErrorCode(readUInt32(descriptor.maskB)) ||
        isErrorCode(readUInt32(descriptor.objectClass))) {
        return kLyXBadParameter;
    }
    descriptor.maskA &= includedA_;
    descriptor.maskB &= includedB_;
    for (const DescriptorField& field : kDescriptorFields) {
        if (!present(descriptor, field)) {
            continue;
        }
        std::uint8_t* member = field.member(descriptor);
        const TResult result =
            field.kind == FieldKind::text
                ? read_c_str(reinterpret_cast<char*>(member), static_cast<int>(field.width))
                : readRaw(member, field.width);
        if (isErrorCode(result)) {
            return kLyXBadParameter;
        }
    }
    if (descriptor.has(lyxFldData)) {
        std::uint32_t length = 0;
        // The length is checked against what remains before the block is allocated.
        if (isErrorCode(readLength(length))) {
            return kLyXBadParameter;
        }
        descriptor.data.resize(length);
        if (isErrorCode(readRaw(descriptor.data.data(), length))) {
            return kLyXBadParameter;
        }
    }
    return kResultOk;
}

TResult TCCAStream::writeLyXDBDescriptor(TLyXDBDescriptor& descriptor) {
    return writeDescriptorFields(descriptor);
}

TResult TCCAStream::readLyXDBDescriptor(TLyXDBDescriptor& descriptor) {
    std::uint32_t sizeTag = 0;
    return readDescriptorFields(descriptor, sizeTag);
}

TResult TCCAStream::writeLyXDBFilter(TLyXDBFilter& filter) {
    const TResult result = writeDescriptorFields(filter);
    if (isErrorCode(result) || filter.recordSize() <= kLyXDBDescriptorSize) {
        return result;
    }
    return isErrorCode(writeUInt32(filter.filterWord)) ||
                   isErrorCode(writeRaw(filter.filterData, sizeof filter.filterData))
               ? kLyXShortWrite
               : kResultOk;
}

TResult TCCAStream::readLyXDBFilter(TLyXDBFilter& filter) {
    filter.filterWord = 0;
    std::memset(filter.filterData, 0, sizeof filter.filterData);
    std::uint32_t sizeTag = 0;
    const TResult result = readDescriptorFields(filter, sizeTag);
    if (isErrorCode(result) || sizeTag <= kLyXDBDescriptorSize) {
        return result;
    }
    if (remaining() < kFilterTailSize) {
        return kLyXBadParameter;
    }
    readUInt32(filter.filterWord);
    readRaw(filter.filterData, sizeof filter.filterData);
    return kResultOk;
}

TResult TCCAStream::writeDescriptors(std::size_t count,
                                     const std::function<TLyXDBDescriptor&(std::size_t)>& at) {
    const std::size_t countAt = position();
    if (count > 0xFFFFFFFFu || isErrorCode(writeUInt32(0))) {
        return kLyXShortWrite;
    }
    std::uint32_t written = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t recordAt = position();
        if (isErrorCode(writeLyXDBDescriptor(at(i)))) {
            // Nothing of a failed record stays in the stream.
            setSize(recordAt);
            seek(static_cast<long long>(recordAt));
            continue;
        }
        ++written;
    }
    // The count says how many records really follow.
    const std::size_t end = position();
    seek(static_cast<long long>(countAt));
    writeUInt32(written);
    seek(static_cast<long long>(end));
    return written;
}

TResult TCCAStream::readDescriptors(
    const std::function<void(std::unique_ptr<TLyXDBDescriptor>)>& insert) {
    std::uint32_t count = 0;
    if (isErrorCode(readUInt32(count)) || count > remaining() / kMinDescriptorRecord) {
        return kLyXBadParameter;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        auto descriptor = std::make_unique<TLyXDBDescriptor>();
        if (isErrorCode(readLyXDBDescriptor(*descriptor))) {
            // The records after a bad one cannot be found: the rest is not read.
            break;
        }
        insert(std::move(descriptor));
    }
    return kResultOk;
}

TResult TCCAStream::writeLyXDBList(TLyXObjList& list) {
    return writeDescriptors(list.count(),
                            [&list](std::size_t i) -> TLyXDBDescriptor& { return *list.at(i); });
}

TResult TCCAStream::readLyXDBList(TLyXObjList& list) {
    const TResult result = readDescriptors(
        [&list](std::unique_ptr<TLyXDBDescriptor> item) { list.addItem(std::move(item)); });
    return isErrorCode(result) ? result : static_cast<TResult>(list.count());
}

TResult TCCAStream::writeLyXDBList(TLyXDBDescriptorList& list) {
    return writeDescriptors(list.count(),
                            [&list](std::size_t i) -> TLyXDBDescriptor& { return *list.at(i); });
}

TResult TCCAStream::readLyXDBList(TLyXDBDescriptorList& list) {
    const TResult result = readDescriptors(
        [&list](std::unique_ptr<TLyXDBDescriptor> item) { list.add(std::move(item)); });
    return isErrorCode(result) ? result : static_cast<TResult>(list.count());
}
