/*
 * Keeps database records as fixed-size text and number fields with a mask of those present, and
 * fills them from certificate and request objects. Two lookup functions map a presence bit to its
 * member, and the setters, the text getter and the matcher go through them. A setter writes the
 * member and raises its bit together, so the mask tells which values count. An object is first
 * summarised in a TLyX509ObjInfo, which also works out the validity status, and then copied into a
 * record.
 */
#include "pkiapi/dbrecords.h"

#include <pkicore/x509.h>

#include <baselib/types.h>

#include <cstring>

namespace {

// The text member of a presence bit with its capacity, or null.
char* textOf(TLyXDBDescriptor& record, std::uint32_t bit, std::size_t& capacity) {
// The capacity comes from sizeof, so each member named here must be a char array and not a
// pointer.
#define LYX_TEXT_FIELD(flag, member)     \
    case flag:                           \
        capacity = sizeof record.member; \
        return record.member
    switch (bit) {
        LYX_TEXT_FIELD(lyxFldCaption, caption);
        LYX_TEXT_FIELD(lyxFldText2, text2);
        LYX_TEXT_FIELD(lyxFldText3, text3);
        LYX_TEXT_FIELD(lyxFldText4, text4);
        LYX_TEXT_FIELD(lyxFldText5, text5);
        LYX_TEXT_FIELD(lyxFldText6, text6);
        LYX_TEXT_FIELD(lyxFldText7, text7);
        LYX_TEXT_FIELD(lyxFldText8, text8);
        LYX_TEXT_FIELD(lyxFldText9, text9);
        LYX_TEXT_FIELD(lyxFldText10, text10);
        LYX_TEXT_FIELD(lyxFldSerial, serial);
        LYX_TEXT_FIELD(lyxFldText12, text12);
        LYX_TEXT_FIELD(lyxFldId, id);
        LYX_TEXT_FIELD(lyxFldIssuerId, issuerId);
        LYX_TEXT_FIELD(lyxFldText15, text15);
        LYX_TEXT_FIELD(lyxFldText16, text16);
        LYX_TEXT_FIELD(lyxFldText17, text17);
        LYX_TEXT_FIELD(lyxFldText18, text18);
        default:
            // The null result also tells matchFields that the bit is no text field, and it then
            // tries the number fields.
            capacity = 0;
            return nullptr;
    }
#undef LYX_TEXT_FIELD
}

std::int32_t* numberOf(TLyXDBDescriptor& record, std::uint32_t bit) {
    switch (bit) {
        case lyxFldDate1:
            return &record.date1;
        case lyxFldDate2:
            return &record.date2;
        case lyxFldValue:
            return &record.value;
        case lyxFldDateTime:
            return &record.dateTime;
        case lyxFldStatus:
            return &record.status;
        case lyxFldRevReason:
            return &record.revReason;
        case lyxFldFlags:
            return &record.flags;
        case lyxFldProfileId:
            return &record.profileId;
        default:
            return nullptr;
    }
}

}  // namespace

void TLyXDBDescriptor::setText(std::uint32_t bitA, const std::string& text) {
    std::size_t capacity = 0;
    char* field = textOf(*this, bitA, capacity);
    if (field == nullptr) {
        return;
    }
    // One byte is held back for the closing zero, so a 16-byte field takes at most 15 bytes of
    // text and longer text is cut.
    const std::size_t length = tcs::utf8PrefixLength(text, capacity - 1);
    std::memcpy(field, text.data(), length);
    // Zeroing the whole tail removes what a longer earlier value left behind and supplies the
    // terminator.
    std::memset(field + length, 0, capacity - length);
    maskA |= bitA;
}

std::string TLyXDBDescriptor::text(std::uint32_t bitA) const {
    std::size_t capacity = 0;
    // The cast lets one lookup serve const records too; the field is only read here.
    const char* field = textOf(const_cast<TLyXDBDescriptor&>(*this), bitA, capacity);
    if (field == nullptr || !has(bitA)) {
        return {};
    }
    // The bounded length keeps the read inside the field even when it holds no closing zero.
    return std::string(field, strnlen(field, capacity));
}

void TLyXDBDescriptor::setNumber(std::uint32_t bitA, std::int32_t number) {
    // An unknown bit changes neither a member nor the mask.
    if (std::int32_t* field = numberOf(*this, bitA)) {
        *field = number;
        maskA |= bitA;
    }
}

// Every field present in the condition must match, and a zero object class in it accepts any
// class. Bits that name neither a text nor a number field are ignored.
bool TLyXDBDescriptor::matchFields(const TLyXDBDescriptor& condition, bool exact) const {
    if (condition.objectClass != 0 && condition.objectClass != objectClass) {
        return false;
    }
    auto& self = const_cast<TLyXDBDescriptor&>(*this);
    auto& wanted = const_cast<TLyXDBDescriptor&>(condition);
    // Shifting the top bit out of the 32-bit value gives zero, which ends the loop after all 32
    // positions.
    for (std::uint32_t bit = 1; bit != 0; bit <<= 1) {
        if (!condition.has(bit)) {
            continue;
        }
        std::size_t capacity = 0;
        if (textOf(wanted, bit, capacity) != nullptr) {
            const std::string mine = text(bit), theirs = condition.text(bit);
            // The loose mode looks for the wanted text anywhere in the field, with the case folded
            // on both sides.
            const bool match =
                exact ? mine == theirs
                      : tcs::foldCase(mine).find(tcs::foldCase(theirs)) != std::string::npos;
            // The presence test is needed because text() returns an empty string for an absent
            // field, which could equal an empty wanted text.
            if (!has(bit) || !match) {
                return false;
            }
        } else if (const std::int32_t* number = numberOf(wanted, bit)) {
            const std::int32_t mine = *numberOf(self, bit);
            // In loose mode the flags need only contain the wanted bits: for a wanted 5, a record
            // with 7 matches and one with 4 does not.
            const bool match =
                bit == lyxFldFlags && !exact ? (mine & *number) == *number : mine == *number;
            if (!has(bit) || !match) {
                return false;
            }
        }
    }
    return true;
}

bool isDeleted(const TLyXDBDescriptor& record) {
    return record.has(lyxFldStatus) && (record.status & kLyXStatusDeleted) != 0;
}

TLyX509ObjInfo::TLyX509ObjInfo(const TLyX509Base& object)
    : class_(object.getClass()),
      id_(object.getKeyIDStr()),
      owner_(object.ownerName()),
      subject_(object.getSubject().text()),
      issuer_(object.getIssuer().text()),
      profileId_(object.scanProfileID()),
      kindFlags_(object.kindFlags()) {
    // Serial and validity exist only for a filled certificate; other objects keep the initial
    // values of these members.
    if (const auto* cert = dynamic_cast<const TLyX509*>(&object); cert && !cert->empty()) {
        serial_ = cert->serialHex();
        notBefore_ = cert->getNotBefore_time();
        notAfter_ = cert->getNotAfter_time(true);
        start_ = cert->isStart();
    }
}

int TLyX509ObjInfo::getStatus(std::time_t at, int windowDays) const {
    if (class_ != lyxClassCertificate || notAfter_ == 0) {
        return lyxCertNoObject;
    }
    const std::time_t now = at != 0 ? at : std::time(nullptr);
    if (now < notBefore_) {
        return lyxCertNotYetValid;
    }
    if (now > notAfter_) {
        return lyxCertExpired;
    }
    if (start_) {
        return lyxCertValidStart;
    }
    // With a window of 30 days the limit is 2592000 seconds, so a certificate with 10 days (864000
    // seconds) left is reported as due. The cast comes before the multiplication to widen it where
    // time_t is wider than int. A start certificate has already returned above and is never
    // reported as due.
    return notAfter_ - now <= static_cast<std::time_t>(windowDays) * 86400 ? lyxCertValidDue
                                                                           : lyxCertValid;
}

void objectInfo2ObjectRec(const TLyX509ObjInfo& info, TLyXObjectRec& record) {
    objectInfo2ObjectRec(info, record, std::time(nullptr));
}

void objectInfo2ObjectRec(const TLyX509ObjInfo& info, TLyXObjectRec& record, std::time_t at) {
    // Clearing first keeps fields of an earlier object out of a reused record.
    record.clear();
    record.objectClass = static_cast<std::uint32_t>(info.objectClass());
    record.setText(lyxFldCaption, info.owner());
    record.setText(lyxFldText2, info.subject());
    record.setText(lyxFldText3, info.issuer());
    record.setText(lyxFldId, info.id());
    // The serial stands for the whole certificate part, so without it the date fields stay absent
    // as well.
    if (!info.serial().empty()) {
        record.setText(lyxFldSerial, info.serial());
        record.setNumber(lyxFldDate1, static_cast<std::int32_t>(info.notBefore()));
        record.setNumber(lyxFldDate2, static_cast<std::int32_t>(info.notAfter()));
    }
    record.setNumber(lyxFldStatus, info.getStatus(at));
    record.setNumber(lyxFldFlags, static_cast<std::int32_t>(info.kindFlags()));
    // A negative profile id means there is none, and the field is left absent.
    if (info.profileId() >= 0) {
        record.setNumber(lyxFldProfileId, info.profileId());
    }
}
