// A selection of objects: the condition sent to the server and the identifiers already held.
#pragma once

#include <cstddef>
#include <cstdint>

#include <baselib/types.h>
#include <pkiapi/dbrecords.h>

#include "securelink/securelink_export.h"

class SECURELINK_EXPORT TLyXSelection : public TCStringNode {
  public:
    explicit TLyXSelection(const char* name = "");
    // The name, the condition and the identifier limit; not the identifiers.
    TLyXSelection(const TLyXSelection& other);
    TLyXSelection& operator=(const TLyXSelection&) = delete;

    TLyXDBFilter& condition() { return condition_; }
    const TLyXDBFilter& condition() const { return condition_; }
    TCSortedStringList& ids() { return ids_; }
    const TCSortedStringList& ids() const { return ids_; }
    std::size_t ids_count() const { return ids_.count(); }
    // The identifier at index, or an empty text.
    TCString id(std::size_t index) const;

    // 0: no limit.
    std::size_t maxIds() const { return maxIds_; }
    void setMaxIds(std::size_t limit) { maxIds_ = limit; }
    // The entry's index; when the limit is reached the identifier is refused and the count is
    // returned.
    std::size_t addID(const char* id, std::intptr_t object = 0);

    // A new child selection (owned by this one).
    TLyXSelection* newObject(const char* name);
    // Name, children, condition and identifiers.
    void clear();
    // Identifiers and children; the name and the condition stay.
    void reset();

  private:
    void clearNode();

    TLyXDBFilter condition_;
    TCSortedStringList ids_;
    std::size_t maxIds_ = 0;
};
