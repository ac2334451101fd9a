// Log message records of the CA administration interface and their sorted vector.
#include "securelink/casadmlog.h"

#include <baselib/messages.h>
#include <baselib/translation.h>

#include "securelink/castream.h"

namespace {

// Number, code, length byte and time: the bytes of a record with an empty text.
constexpr std::size_t kLogMsgMinSize = 4 + 4 + 1 + 8;
// Bit 27 of the code; describe shows it as an exclamation mark.
constexpr std::uint32_t kLogMsgMarkBit = 0x08000000u;

// The top two bits of the code choose the caption: 0x40000000 gives 1 and 0xC0000000 gives 3,
// while 0 and 2 share the default. The text comes back untranslated, and describe translates it.
const char* typeCaptionOf(std::uint32_t code) {
    switch (code >> 30) {
        case 1:
            return TR_NOOP("Информация");
        case 3:
            return TR_NOOP("Ошибка");
        default:
            return TR_NOOP("Предупреждение");
    }
}

// Orders by one key; equal keys fall back to the order of arrival.
template <class Key>
bool lessBy(const TCLogMsg& a, const TCLogMsg& b, Key key) {
    const auto ka = key(a);
    const auto kb = key(b);
    if (ka != kb) {
        return ka < kb;
    }
    // A strict comparison, so a message is not less than itself, as a sorting order requires.
    return a.arrival() < b.arrival();
}

// Each comparator captures nothing, so it stays usable after this function returns. The number
// case leaves the switch for the final return, which also covers a value outside the enumeration.
TCSortedVector<TCLogMsg>::Less orderOf(TCLogSortKey key) {
    switch (key) {
        case TCLogSortKey::code:
            return [](const TCLogMsg& a, const TCLogMsg& b) {
                return lessBy(a, b, [](const TCLogMsg& m) { return m.code(); });
            };
        case TCLogSortKey::text:
            return [](const TCLogMsg& a, const TCLogMsg& b) {
                // One three-way comparison settles both less and equal, where lessBy would compare
                // the texts twice.
                const int order = tcs::icompare(a.text(), b.text());
                return order != 0 ? order < 0 : a.arrival() < b.arrival();
            };
        case TCLogSortKey::mark:
            return [](const TCLogMsg& a, const TCLogMsg& b) {
                return lessBy(a, b, [](const TCLogMsg& m) { return m.mark(); });
            };
        case TCLogSortKey::facility:
            return [](const TCLogMsg& a, const TCLogMsg& b) {
                return lessBy(a, b, [](const TCLogMsg& m) { return m.facilityCaption(); });
            };
        case TCLogSortKey::type:
            return [](const TCLogMsg& a, const TCLogMsg& b) {
                return lessBy(a, b, [](const TCLogMsg& m) { return m.typeCaption(); });
            };
        case TCLogSortKey::time:
            return [](const TCLogMsg& a, const TCLogMsg& b) {
                return lessBy(a, b, [](const TCLogMsg& m) { return m.time(); });
            };
        case TCLogSortKey::number:
            break;
    }
    return [](const TCLogMsg& a, const TCLogMsg& b) {
        return lessBy(a, b, [](const TCLogMsg& m) { return m.number(); });
    };
}

}  // namespace

// The text is shortened here because writeTo stores its length in a single byte.
TCLogMsg::TCLogMsg(std::uint32_t number, std::uint32_t code, const TCString& text,
                   std::uint64_t time)
    : number_(number),
      code_(code),
      text_(text.substr(0, tcs::utf8PrefixLength(text, kLogMsgMaxText))),
      time_(time) {
    describe();
}

// Captions and mark are derived from the code and are not part of the stored record, so this has
// to run again whenever code_ changes.
void TCLogMsg::describe() {
    facilityCaption_ = BLIB_GetFacilityCaption(code_);
    typeCaption_ = vdnTranslateString(typeCaptionOf(code_));
    mark_ = (code_ & kLogMsgMarkBit) != 0 ? "!" : "";
}

// The && chain fixes the field order and stops at the first failed write. A text of 5 bytes makes
// a record of 4 + 4 + 1 + 5 + 8 = 22 bytes.
TResult TCLogMsg::writeTo(TCCAStream& stream) const {
    const auto length = static_cast<std::uint8_t>(text_.size());
    const bool written = !isErrorCode(stream.writeUInt32(number_)) &&
                         !isErrorCode(stream.writeUInt32(code_)) &&
                         !isErrorCode(stream.writeRaw(&length, 1)) &&
                         !isErrorCode(stream.writeRaw(text_.data(), length)) &&
                         !isErrorCode(stream.writeRaw(&time_, sizeof time_));
    return written ? kResultOk : kLogMsgWriteFailed;
}

TResult TCLogMsg::readFrom(TCCAStream& stream) {
    std::uint8_t length = 0;
    // The text and the time must both still be in the stream before the text is resized: a length
    // of 10 needs 18 remaining bytes.
    if (isErrorCode(stream.readUInt32(number_)) || isErrorCode(stream.readUInt32(code_)) ||
        isErrorCode(stream.readRaw(&length, 1)) || stream.remaining() < length + sizeof time_) {
        return kLogMsgShortRead;
    }
    text_.resize(length);
    if (isErrorCode(stream.readRaw(text_.data(), length)) ||
        isErrorCode(stream.readRaw(&time_, sizeof time_))) {
        return kLogMsgShortRead;
    }
    // The captions still describe the old code until this call, which is reached only after a
    // complete read.
    describe();
    return kResultOk;
}

TResult TCLogMsg::writeList(TCCAStream& stream, const std::vector<TCLogMsg>& messages) {
    if (isErrorCode(stream.writeUInt32(static_cast<std::uint32_t>(messages.size())))) {
        return kLogMsgWriteFailed;
    }
    for (const TCLogMsg& message : messages) {
        if (const TResult written = message.writeTo(stream); isErrorCode(written)) {
            return written;
        }
    }
    return kResultOk;
}

TResult TCLogMsg::readList(TCCAStream& stream, std::vector<TCLogMsg>& messages) {
    std::uint32_t count = 0;
    // The smallest record takes 17 bytes, so 100 remaining bytes can hold at most 5 messages. A
    // count of 6 is refused before memory is reserved for it.
    if (isErrorCode(stream.readUInt32(count)) || count > stream.remaining() / kLogMsgMinSize) {
        return kLogMsgShortRead;
    }
    // A refused count leaves the caller's vector untouched. After a bad record it holds the
    // messages read before that one.
    messages.clear();
    messages.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        TCLogMsg message;
        if (const TResult read = message.readFrom(stream); isErrorCode(read)) {
            return read;
        }
        messages.push_back(std::move(message));
    }
    return kResultOk;
}

TCLogItemsBaseVector::TCLogItemsBaseVector() : items_(orderOf(TCLogSortKey::number), kSlots) {}

std::size_t TCLogItemsBaseVector::add(TCLogMsg message) {
    // The arrival number must be set before insertion, because the comparators use it to place
    // messages with equal keys.
    message.setArrival(nextArrival_++);
    return items_.add(std::move(message));
}

// Messages are read into a separate vector first, so a malformed list adds nothing. Good ones join
// those already held.
TResult TCLogItemsBaseVector::readList(TCCAStream& stream) {
    std::vector<TCLogMsg> messages;
    const TResult read = TCLogMsg::readList(stream, messages);
    if (isErrorCode(read)) {
        return read;
    }
    for (TCLogMsg& message : messages) {
        add(std::move(message));
    }
    return kResultOk;
}

// Arrival numbers survive the change of order, so messages with equal keys keep the same relative
// order under every key.
void TCLogItemsBaseVector::setSortKey(TCLogSortKey key) {
    key_ = key;
    items_.setOrder(orderOf(key));
}

void TCLogItemsBaseVector::clear() {
    items_.clear();
    // Numbering may restart only because no items are left; otherwise new messages could sort
    // before older ones with an equal key.
    nextArrival_ = 0;
}
