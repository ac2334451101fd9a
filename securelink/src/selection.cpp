// TLyXSelection.
#include "securelink/selection.h"

#include <memory>

namespace {

constexpr std::size_t kIdsCapacity = 256;
constexpr std::size_t kIdsGrowth = 256;

}  // namespace

// Identifiers compare byte by byte, like the object list they index.
TLyXSelection::TLyXSelection(const char* name)
    : TCStringNode(name != nullptr ? name : ""), ids_(kIdsCapacity, kIdsGrowth, false) {}

TLyXSelection::TLyXSelection(const TLyXSelection& other)
    : TCStringNode(other.name()),
      condition_(other.condition_),
      ids_(kIdsCapacity, kIdsGrowth, false),
      maxIds_(other.maxIds_) {}

TCString TLyXSelection::id(std::size_t index) const {
    return index < ids_.count() ? ids_.at(index) : TCString();
}

std::size_t TLyXSelection::addID(const char* id, std::intptr_t object) {
    if (maxIds_ != 0 && ids_.count() >= maxIds_) {
        return ids_.count();
    }
    return ids_.add(id != nullptr ? id : "", object);
}

TLyXSelection* TLyXSelection::newObject(const char* name) {
    return static_cast<TLyXSelection*>(addChild(std::make_unique<TLyXSelection>(name)));
}

void TLyXSelection::clearNode() {
    while (childCount() > 0) {
        removeChild(childCount() - 1);
    }
}

void TLyXSelection::clear() {
    clearNode();
    setName({});
    condition_ = TLyXDBFilter();
    ids_.clear();
}

void TLyXSelection::reset() {
    clearNode();
    ids_.clear();
}
