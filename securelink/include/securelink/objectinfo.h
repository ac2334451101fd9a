// Short references to objects of the CA server: class and identifier, and the notification form
// with its kind; and their owning lists.
#pragma once

#include <cstdint>
#include <memory>

#include <baselib/result.h>
#include <baselib/types.h>

#include "securelink/securelink_export.h"

class TCCAStream;
class TLyX509Base;
class TLyXDBDescriptor;

class SECURELINK_EXPORT TLyXObjectInfo {
  public:
    TLyXObjectInfo() { clear(); }
    // The object's class and its identifier text.
    explicit TLyXObjectInfo(const TLyX509Base& object);
    // The descriptor's class word and identifier.
    explicit TLyXObjectInfo(const TLyXDBDescriptor& descriptor);
    TLyXObjectInfo(std::uint16_t objectClass, TCString id)
        : objectClass_(objectClass), id_(std::move(id)) {}
    virtual ~TLyXObjectInfo() = default;
    TLyXObjectInfo(const TLyXObjectInfo&) = default;
    TLyXObjectInfo& operator=(const TLyXObjectInfo&) = default;

    // Class 2 (certificate), no identifier.
    void clear();
    std::uint16_t objectClass() const { return objectClass_; }
    void setObjectClass(std::uint16_t objectClass) { objectClass_ = objectClass; }
    const TCString& id() const { return id_; }
    void setId(TCString id) { id_ = std::move(id); }

    // pkicore's captions of the class: nominative in lower case, genitive.
    TCString caption() const;
    TCString gi_caption() const;

    // 2-byte class, then the identifier as a string record; kSrvErrWrite / kSrvErrRead.
    virtual TResult strmWrite(TCCAStream& stream) const;
    virtual TResult strmRead(TCCAStream& stream);

  private:
    std::uint16_t objectClass_ = 2;
    TCString id_;
};

class SECURELINK_EXPORT TLyXObjectNtfInfo : public TLyXObjectInfo {
  public:
    TLyXObjectNtfInfo() = default;
    // Kind 2 keeps a pointer to the record (not owned, not streamed).
    TLyXObjectNtfInfo(const TLyXDBDescriptor& record, std::uint16_t kind);

    std::uint16_t kind() const { return kind_; }
    void setKind(std::uint16_t kind) { kind_ = kind; }
    const TLyXDBDescriptor* record() const { return record_; }

    // The object info, then the 2-byte kind.
    TResult strmWrite(TCCAStream& stream) const override;
    TResult strmRead(TCCAStream& stream) override;

  private:
    std::uint16_t kind_ = 0;
    const TLyXDBDescriptor* record_ = nullptr;
};

// Owns its items; newItem makes the item a stream record is read into.
class SECURELINK_EXPORT TLyXObjectInfoList : public TCCollection<TLyXObjectInfo> {
  public:
    explicit TLyXObjectInfoList(std::size_t capacity = 64, std::size_t growth = 256)
        : TCCollection<TLyXObjectInfo>(capacity, growth) {}
    virtual std::unique_ptr<TLyXObjectInfo> newItem() const {
        return std::make_unique<TLyXObjectInfo>();
    }
};

class SECURELINK_EXPORT TLyXObjectNtfList : public TLyXObjectInfoList {
  public:
    using TLyXObjectInfoList::TLyXObjectInfoList;
    std::unique_ptr<TLyXObjectInfo> newItem() const override {
        return std::make_unique<TLyXObjectNtfInfo>();
    }
    TLyXObjectNtfInfo* ntfAt(std::size_t index) const {
        return static_cast<TLyXObjectNtfInfo*>(at(index));
    }
};
