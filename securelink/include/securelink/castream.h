// TCCAStream: the serialisation stream of the certification-authority protocol payloads.
// Integers are little-endian; every length read from a peer is checked against what remains
// in the stream before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include <baselib/result.h>
#include <baselib/types.h>

#include "securelink/securelink_export.h"

class TCASN1Base;
class TLyX509Base;
class TCVerdanSocketQuery;
class TLyXDBDescriptor;
class TLyXDBFilter;
class TLyXObjectInfo;
class TLyXObjectInfoList;
class TLyXObjList;
class TLyXDBDescriptorList;

// X.509 objects travelling as one list.
using TLyX509BaseList = TCCollection<TLyX509Base>;

constexpr std::uint32_t kStreamFileMagic = 0x5354524Du;  // "MRTS"
// The longest record and stream file content the readers accept.
constexpr std::uint32_t kMaxStreamRecordLength = 16u * 1024u * 1024u;

class SECURELINK_EXPORT TCCAStream : public TCMemoryIOStream {
  public:
    TCCAStream();
    explicit TCCAStream(const TCVerdanSocketQuery& query);
    ~TCCAStream();
    TCCAStream(const TCCAStream&) = delete;
    TCCAStream& operator=(const TCCAStream&) = delete;

    // Position and length 0.
    void reset();
    // The query's payload, at position 0.
    void loadFrom(const TCVerdanSocketQuery& query);
    // Re-initialises the query's header and control block, then its payload from the stream.
    TResult saveTo(TCVerdanSocketQuery& query);

    std::uint8_t* currentPtr() { return data() + position(); }
    std::size_t getAllocSize() const { return bytes().capacity(); }
    // Releases a memory buffer larger than n and keeps n bytes allocated instead.
    void freeBigBuffer(std::size_t n);
    // The scratch buffer (CRYPTO_malloc) with at least n bytes; null when it cannot be had.
    void* reallocBuffPtr(std::size_t n);
    // Adopts p (from CRYPTO_malloc) as the scratch buffer, releasing the old one.
    void updateXBuffPtr(void* p, std::size_t n);
    std::size_t scratchSize() const { return scratchSize_; }

    // Fields of the ignored mask are neither written nor read by the descriptor records.
    void setIgnoredDBFields(std::uint64_t ignored);
    std::uint32_t includedFieldsA() const { return includedA_; }
    std::uint32_t includedFieldsB() const { return includedB_; }

    // Bytes left between the position and the end.
    std::size_t remaining() const { return position() < size() ? size() - position() : 0; }

    // Plain primitives: failures kSrvErrRead / kSrvErrWrite.
    TResult writeUInt32(std::uint32_t value);
    TResult readUInt32(std::uint32_t& value);
    TResult writeUInt16(std::uint16_t value);
    TResult readUInt16(std::uint16_t& value);
    TResult writeRaw(const void* data, std::size_t n);
    TResult readRaw(void* data, std::size_t n);

    // Counted string from a NUL-terminated text; reading keeps capacity - 1 characters and a
    // terminator, and skips the rest of a longer string.
    TResult write_c_str(const char* text);
    TResult read_c_str(char* buffer, int capacity);
    // Counted bytes; reading takes at most capacity bytes (capacity becomes the length taken)
    // and skips the rest.
    TResult writeBuffer(const void* data, unsigned n);
    TResult readBuffer(void* data, unsigned& capacity);
    TResult writeString(const TCString& text);
    TResult readString(TCString& text);
    // 4-byte count, then the strings; reading empties the list first.
    TResult writeStringList(const TCStringList& list);
    TResult readStringList(TCStringList& list);

    // X.509 objects: 2-byte class, 4-byte DER length, DER. Failures are pkicore's codes.
    TResult writeX509Obj(const TCASN1Base* object);
    TResult readX509Object(TCASN1Base* target);
    TResult readX509Obj(TLyX509Base*& out);
    TResult writeX509ObjList(const TLyX509BaseList& list);
    TResult readX509ObjList(TLyX509BaseList& list);

    // Database descriptor records. Both masks are reduced to the included fields first, on the
    // descriptor itself; failures kLyXShortWrite (write) and kLyXBadParameter (read).
    TResult writeLyXDBDescriptor(TLyXDBDescriptor& descriptor);
    TResult readLyXDBDescriptor(TLyXDBDescriptor& descriptor);
    // The descriptor record, then a filter word and 32 bytes when the size tag exceeds 2425.
    TResult writeLyXDBFilter(TLyXDBFilter& filter);
    TResult readLyXDBFilter(TLyXDBFilter& filter);
    // 4-byte count, then the records. Writing leaves out a descriptor that fails and returns the
    // number written; reading stops at the first bad record (what follows it cannot be found)
    // and returns the number of descriptors the list holds.
    TResult writeLyXDBList(TLyXObjList& list);
    TResult readLyXDBList(TLyXObjList& list);
    TResult writeLyXDBList(TLyXDBDescriptorList& list);
    TResult readLyXDBList(TLyXDBDescriptorList& list);

    // Object infos (their own stream form) and their lists: 4-byte count, then the items;
    // reading stops at the first failing item.
    TResult writeLyXObjectInfo(const TLyXObjectInfo& info);
    TResult readLyXObjectInfo(TLyXObjectInfo& info);
    TResult writeObjectInfoList(const TLyXObjectInfoList& list);
    TResult readObjectInfoList(TLyXObjectInfoList& list);

    // The stream file: checksum, "MRTS", length, content.
    TResult writeToFile(const char* path) const;
    TResult readFromFile(const char* path);

  private:
    // A length read from the stream that must fit into what remains.
    TResult readLength(std::uint32_t& length);
    TResult skip(std::size_t n);
    // A DER length and the DER, into target.
    TResult readX509Body(TCASN1Base* target);
    void releaseScratch();
    TResult writeDescriptorFields(TLyXDBDescriptor& descriptor);
    TResult readDescriptorFields(TLyXDBDescriptor& descriptor, std::uint32_t& sizeTag);
    TResult writeDescriptors(std::size_t count,
                             const std::function<TLyXDBDescriptor&(std::size_t)>& at);
    TResult readDescriptors(const std::function<void(std::unique_ptr<TLyXDBDescriptor>)>& insert);

    void* scratch_ = nullptr;
    std::size_t scratchSize_ = 0;
    std::uint32_t includedA_ = 0xFFFFFFFFu;
    std::uint32_t includedB_ = 0xFFFFFFFFu;
};
