// Growth policy of the owning collections and the tree of named nodes.
#include "baselib/types.h"

// Counts capacity in steps for owning collections and links tree nodes, each parent owning its
// children. A growth of 0 becomes 1, or the loop in capacityFor would never end.
TCNSCollection::TCNSCollection(std::size_t capacity, std::size_t growth)
    : capacity_(capacity), growth_(growth == 0 ? 1 : growth) {}

// From capacity 0 with growth 16, needing 17 gives 32; the value never shrinks.
std::size_t TCNSCollection::capacityFor(std::size_t needed) {
    while (capacity_ < needed) {
        capacity_ += growth_;
    }
    return capacity_;
}

TCStringNode* TCStringNode::addChild(std::unique_ptr<TCStringNode> child) {
    if (!child) {
        return nullptr;
    }
    child->parent_ = this;
    children_.push_back(std::move(child));
    return children_.back().get();
}

TCStringNode* TCStringNode::findChild(std::string_view name) const {
    for (const auto& child : children_) {
        if (tcs::iequals(child->name(), name)) {
            return child.get();
        }
    }
    return nullptr;
}

bool TCStringNode::removeChild(std::size_t index) {
    if (index >= children_.size()) {
        return false;
    }
    // Destroys the child's whole subtree, so pointers into it become invalid.
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}
