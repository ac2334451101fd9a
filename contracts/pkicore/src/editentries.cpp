#include "pkicore/editentries.h"

#include <algorithm>

TCXEditsList::TCXEditsList() = default;
TCXEditsList::~TCXEditsList() = default;
TCXEditsList::TCXEditsList(TCXEditsList&&) noexcept = default;
TCXEditsList& TCXEditsList::operator=(TCXEditsList&&) noexcept = default;

TCXEditsEntry& TCXEditsList::add(TCString name, TCString caption, TCXEditType type, TCString value,
                                 bool mustBeFilled) {
    auto entry = std::make_unique<TCXEditsEntry>();
    entry->name = std::move(name);
    entry->caption = std::move(caption);
    entry->type = type;
    entry->value = std::move(value);
    entry->mustBeFilled = mustBeFilled;
    entries_.push_back(std::move(entry));
    return *entries_.back();
}

TCXEditsEntry* TCXEditsList::find(const TCString& name) const {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const auto& entry) { return entry->name == name; });
    return found != entries_.end() ? found->get() : nullptr;
}
