// The server's log messages as the CA administration interface carries them, and the sorted
// vector that keeps them for display.
#pragma once

#include <cstdint>
#include <vector>

#include <baselib/result.h>
#include <baselib/types.h>

#include "securelink/securelink_export.h"

class TCCAStream;

constexpr TResult kLogMsgShortRead = 0xC04000EDu;
constexpr TResult kLogMsgWriteFailed = 0xC04000EEu;
constexpr std::size_t kLogMsgMaxText = 255;

// One record. On the wire (little-endian): 4-byte record number (0 when a client sends one),
// 4-byte code, 1-byte text length n, n bytes of text, 8-byte time value.
class SECURELINK_EXPORT TCLogMsg {
  public:
    TCLogMsg() = default;
    // The text is cut to 255 bytes; the captions follow from the code.
    TCLogMsg(std::uint32_t number, std::uint32_t code, const TCString& text, std::uint64_t time);

    std::uint32_t number() const { return number_; }
    std::uint32_t code() const { return code_; }
    const TCString& text() const { return text_; }
    std::uint64_t time() const { return time_; }
    // Facility caption of the code, type caption by its two top bits (01 "Информация",
    // 11 "Ошибка", else "Предупреждение"), "!" for a code with bit 0x08000000, translated.
    const TCString& facilityCaption() const { return facilityCaption_; }
    const TCString& typeCaption() const { return typeCaption_; }
    const TCString& mark() const { return mark_; }
    std::uint32_t arrival() const { return arrival_; }
    void setArrival(std::uint32_t arrival) { arrival_ = arrival; }

    TResult writeTo(TCCAStream& stream) const;  // kLogMsgWriteFailed
    TResult readFrom(TCCAStream& stream);       // kLogMsgShortRead

    // A list: 4-byte count, then the records.
    static TResult writeList(TCCAStream& stream, const std::vector<TCLogMsg>& messages);
    // The records in stream order; kLogMsgShortRead when the stream holds fewer than it counts.
    static TResult readList(TCCAStream& stream, std::vector<TCLogMsg>& messages);

  private:
    void describe();

    std::uint32_t number_ = 0;
    std::uint32_t code_ = 0;
    TCString text_;
    std::uint64_t time_ = 0;
    TCString facilityCaption_;
    TCString typeCaption_;
    TCString mark_;
    std::uint32_t arrival_ = 0;
};

// What a log vector is sorted by; ties keep the order of arrival.
enum class TCLogSortKey { number, code, text, mark, facility, type, time };

class SECURELINK_EXPORT TCLogItemsBaseVector {
  public:
    static constexpr std::size_t kSlots = 256;

    TCLogItemsBaseVector();

    // Adds a message, numbered in order of arrival; its index.
    std::size_t add(TCLogMsg message);
    // Reads a list from the stream and adds its records.
    TResult readList(TCCAStream& stream);
    void setSortKey(TCLogSortKey key);
    TCLogSortKey sortKey() const { return key_; }

    std::size_t count() const { return items_.count(); }
    const TCLogMsg& at(std::size_t index) const { return items_.at(index); }
    void clear();

  private:
    TCSortedVector<TCLogMsg> items_;
    TCLogSortKey key_ = TCLogSortKey::number;
    std::uint32_t nextArrival_ = 0;
};
