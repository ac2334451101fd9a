// The entries a window edits as a column or tree of editors: each has a name, a caption, the kind
// of editor it wants, its value in text form and may hold sub-entries.
#pragma once

#include <baselib/types.h>

#include <cstddef>
#include <memory>
#include <vector>

enum class TCXEditType {
    xetNumber,
    xetBool,
    xetFileName,
    xetDateTimePicker,
    xetDateTimeEdit,
    xetText,
    xetFlags
};

struct TCXEditsEntry;

// Owns its entries; their addresses stay valid while the list lives.
class TCXEditsList {
  public:
    TCXEditsList();
    ~TCXEditsList();
    TCXEditsList(TCXEditsList&&) noexcept;
    TCXEditsList& operator=(TCXEditsList&&) noexcept;

    TCXEditsEntry& add(TCString name, TCString caption, TCXEditType type, TCString value = {},
                       bool mustBeFilled = false);
    std::size_t count() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    TCXEditsEntry& at(std::size_t index) { return *entries_.at(index); }
    const TCXEditsEntry& at(std::size_t index) const { return *entries_.at(index); }
    // The entry of that name at this level; null when there is none.
    TCXEditsEntry* find(const TCString& name) const;

  private:
    std::vector<std::unique_ptr<TCXEditsEntry>> entries_;
};

struct TCXEditsEntry {
    TCString name;
    TCString caption;
    TCXEditType type = TCXEditType::xetText;
    TCString value;
    bool mustBeFilled = false;
    TCXEditsList subEntries;
};
