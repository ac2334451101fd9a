// A sorted list of the CA server's descriptors of one object class, with its selection (whose
// identifiers index the list), a second filter, its object info and its flags; display texts of
// its items and a file cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <baselib/result.h>
#include <baselib/types.h>
#include <pkiapi/dbrecords.h>

#include "securelink/objectinfo.h"
#include "securelink/securelink_export.h"
#include "securelink/selection.h"

class TCCAStream;

// The flags word of a list, sent as the flags of its queries.
using TCFlags = std::uint32_t;

class SECURELINK_EXPORT TLyXObjList : public TCNSCollection {
  public:
    explicit TLyXObjList(int objectClass);
    ~TLyXObjList() override;
    TLyXObjList(const TLyXObjList&) = delete;
    TLyXObjList& operator=(const TLyXObjList&) = delete;

    std::size_t count() const override { return items_.size(); }
    // In identifier order (bytes compared); null outside the list.
    TLyXDBDescriptor* at(std::size_t index) const;

    void setClass(int objectClass, TCFlags flags);
    int getClass() const { return objInfo_.objectClass(); }
    const TLyXObjectInfo& objInfo() const { return objInfo_; }
    TCFlags flags() const { return flags_; }
    TLyXSelection& filter() { return selection_; }
    TLyXDBFilter& secondFilter() { return secondFilter_; }
    TLyXDBFilter& condition() { return selection_.condition(); }
    // Copies the filter into the condition.
    void setCondition(const TLyXDBFilter* filter);
    // The condition with the list's class and flags.
    TLyXDBFilter& setupObjFilter();

    TResult writeFilter(TCCAStream& stream);
    TResult readFilter(TCCAStream& stream);
    TResult writeIDs(TCCAStream& stream) const;
    TResult readIDs(TCCAStream& stream);

    // Takes the descriptor; one with an identifier already listed replaces the old one.
    void addItem(std::unique_ptr<TLyXDBDescriptor> descriptor);
    // Removes the index entry and the descriptor.
    void delItem(TLyXDBDescriptor* descriptor);
    // Removes and destroys the descriptor: its former index, -1 when it is not in the list
    // (then it is left alone).
    long freeRecord(TLyXDBDescriptor* descriptor);

    TLyXDBDescriptor* byID(const char* id) const;
    TLyXDBDescriptor* bySerial(const char* serial) const;
    const TCSortedStringList& itemsIndex() const { return selection_.ids(); }
    // Every descriptor whose issuer identifier is the issuer's identifier (case ignored).
    void removeIssuedBy(const TLyXDBDescriptor* issuer);

    void freeItems();
    // Selection, second filter, object info and flags; with freeItems also the descriptors.
    void clear(bool freeItems);
    void enable(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // The descriptors as a descriptor list in a stream file, and back (added to the list).
    TResult saveToFile(const char* path);
    TResult loadFromFile(const char* path);

    // Display texts by the record's class (2 certificate, 3 and 8 request, 9 revocation): the
    // caption and the lines of the item; returns the record's status, -1 for another class
    // (texts untouched).
    static int getListItem(const TLyXDBDescriptor* record, TCString& caption, TCString& text);
    static int getCertListItem(const TLyXDBDescriptor* record, TCString& caption, TCString& text);
    static int getReqListItem(const TLyXDBDescriptor* record, TCString& caption, TCString& text);
    static int getRevListItem(const TLyXDBDescriptor* record, TCString& caption, TCString& text);

  private:
    std::vector<std::unique_ptr<TLyXDBDescriptor>>::iterator find(const TLyXDBDescriptor* d);
    void dropIndexEntry(const TLyXDBDescriptor* descriptor);

    std::vector<std::unique_ptr<TLyXDBDescriptor>> items_;
    TLyXSelection selection_;
    TLyXDBFilter secondFilter_;
    TLyXObjectInfo objInfo_;
    TCFlags flags_ = 0;
    bool enabled_ = true;
};
