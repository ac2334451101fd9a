// Object records of the CA server's database as the object lists of securelink keep them: the
// descriptor with its presence masks, the filter, and the record of an X.509 object.
//
// Presence bits of mask A (a field is meaningful only with its bit): see the constants below;
// mask B carries fixed fields 5 and 6. Texts are NUL-terminated UTF-8 in fixed buffers (the
// capacity minus one characters at most).
#pragma once

#include <pkicore/asn1base.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

constexpr std::uint32_t kLyXDBDescriptorSize = 2425;  // the size tag of a plain descriptor
constexpr std::uint32_t kLyXDBFilterSize = kLyXDBDescriptorSize + 36;

enum : std::uint32_t {
    lyxFldCaption = 0x1,
    lyxFldText2 = 0x2,
    lyxFldText3 = 0x4,
    lyxFldText4 = 0x8,
    lyxFldText5 = 0x10,
    lyxFldText6 = 0x20,
    lyxFldText7 = 0x40,
    lyxFldText8 = 0x80,
    lyxFldText9 = 0x100,
    lyxFldText10 = 0x200,
    lyxFldSerial = 0x400,
    lyxFldText12 = 0x800,
    lyxFldId = 0x1000,
    lyxFldIssuerId = 0x2000,
    lyxFldDate1 = 0x4000,
    lyxFldDate2 = 0x8000,
    lyxFldValue = 0x10000,
    lyxFldDateTime = 0x20000,
    lyxFldStatus = 0x40000,
    lyxFldRevReason = 0x80000,
    lyxFldFlags = 0x100000,
    lyxFldText15 = 0x200000,
    lyxFldText16 = 0x400000,
    lyxFldText17 = 0x800000,
    lyxFldProfileId = 0x1000000,
    lyxFldText18 = 0x2000000,
    lyxFldData = 0x4000000,
    lyxFldFixed1 = 0x8000000,
    lyxFldFixed2 = 0x10000000,
    lyxFldFixed3 = 0x40000000,
    lyxFldFixed4 = 0x80000000,
};
enum : std::uint32_t {
    lyxFldBFixed5 = 0x1,
    lyxFldBFixed6 = 0x2,
};

// Status word of a record: bit 0x100 blocked, bit 0x4000 deleted (isDeleted).
constexpr std::int32_t kLyXStatusBlocked = 0x100;
constexpr std::int32_t kLyXStatusDeleted = 0x4000;

class TLyXDBDescriptor {
  public:
    TLyXDBDescriptor() = default;
    virtual ~TLyXDBDescriptor() = default;
    TLyXDBDescriptor(const TLyXDBDescriptor&) = default;
    TLyXDBDescriptor& operator=(const TLyXDBDescriptor&) = default;

    // The size tag the record travels with.
    virtual std::uint32_t recordSize() const { return kLyXDBDescriptorSize; }

    std::uint32_t maskA = 0;
    std::uint32_t maskB = 0;
    std::uint32_t objectClass = 0;
    char caption[129] = {};
    char text2[129] = {};
    char text3[129] = {};
    char text4[129] = {};
    char text5[129] = {};
    char text6[129] = {};
    char text7[129] = {};
    char text8[65] = {};
    char text9[65] = {};
    char text10[65] = {};
    char serial[65] = {};
    char text12[65] = {};
    char id[65] = {};
    char issuerId[65] = {};
    std::int32_t date1 = 0;
    std::int32_t date2 = 0;
    std::int32_t value = 0;
    std::int32_t dateTime = 0;
    std::int32_t status = 0;
    std::int32_t revReason = 0;
    std::int32_t flags = 0;
    char text15[129] = {};
    char text16[129] = {};
    char text17[65] = {};
    char text18[65] = {};
    std::int32_t profileId = 0;
    std::uint8_t fixed1[65] = {};
    std::uint8_t fixed2[65] = {};
    std::uint8_t fixed3[65] = {};
    std::uint8_t fixed4[129] = {};
    std::uint8_t fixed5[33] = {};
    std::uint8_t fixed6[129] = {};
    std::vector<std::uint8_t> data;  // the attached block

    bool has(std::uint32_t bitA) const { return (maskA & bitA) == bitA; }
    // Sets a text field (cut to its buffer, never inside a UTF-8 character) and its bit.
    void setText(std::uint32_t bitA, const std::string& text);
    // The text field of a bit ("" when absent or not a text bit).
    std::string text(std::uint32_t bitA) const;
    void setNumber(std::uint32_t bitA, std::int32_t number);
    void clear() { *this = TLyXDBDescriptor(); }

    // True when every field the condition holds is present here with a matching value: texts
    // equal (exact) or containing the condition's text without regard to case; numbers equal;
    // the flags (not exact) containing the condition's flags. A condition's class 0 matches any.
    bool matchFields(const TLyXDBDescriptor& condition, bool exact) const;
};

// A descriptor used as a condition, with a filter word and 32 bytes of filter data.
class TLyXDBFilter : public TLyXDBDescriptor {
  public:
    std::uint32_t recordSize() const override { return kLyXDBFilterSize; }

    std::uint32_t filterWord = 0;
    std::uint8_t filterData[32] = {};
};

// The record form of an object.
using TLyXObjectRec = TLyXDBDescriptor;

bool isDeleted(const TLyXDBDescriptor& record);

// Certificate status of TLyX509ObjInfo::getStatus; 8193, 8194 and 8199 mean valid.
enum TLyXCertStatus : int {
    lyxCertValid = 8193,        // valid
    lyxCertValidDue = 8194,     // valid, its keys fall due within the window
    lyxCertExpired = 8195,      // the end of validity has passed
    lyxCertNotYetValid = 8196,  // the validity has not begun
    lyxCertNoObject = 8198,     // not a certificate (or empty)
    lyxCertValidStart = 8199,   // a valid start certificate
};

// What the lists show of one X.509 object (certificate or request).
class TLyX509ObjInfo {
  public:
    explicit TLyX509ObjInfo(const TLyX509Base& object);

    int objectClass() const { return class_; }
    const std::string& id() const { return id_; }
    const std::string& serial() const { return serial_; }
    const std::string& owner() const { return owner_; }
    const std::string& subject() const { return subject_; }
    const std::string& issuer() const { return issuer_; }
    std::time_t notBefore() const { return notBefore_; }
    std::time_t notAfter() const { return notAfter_; }
    int profileId() const { return profileId_; }
    std::uint32_t kindFlags() const { return kindFlags_; }

    // The status at `at` (0: now) with a window in days before the end of validity.
    int getStatus(std::time_t at = 0, int windowDays = 14) const;

  private:
    int class_;
    std::string id_, serial_, owner_, subject_, issuer_;
    std::time_t notBefore_ = 0, notAfter_ = 0;
    int profileId_ = -1;
    std::uint32_t kindFlags_ = 0;
    bool start_ = false;
};

// Fills a record from an object's info: class, identifier (key identifier text), serial, owner
// as caption, subject (text 2), issuer (text 3), validity (dates 1 and 2), status, flags, profile.
// The status is judged at the present time, or at `at`.
void objectInfo2ObjectRec(const TLyX509ObjInfo& info, TLyXObjectRec& record);
void objectInfo2ObjectRec(const TLyX509ObjInfo& info, TLyXObjectRec& record, std::time_t at);
