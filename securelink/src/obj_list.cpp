// TLyXObjList: the sorted descriptors, their index and the file cache.
#include "securelink/objlist.h"

#include <algorithm>
#include <cstring>

#include <baselib/logging.h>

#include "securelink/castream.h"
#include "serial_match.h"

namespace {

constexpr std::size_t kListCapacity = 512;
constexpr std::size_t kListGrowth = 1024;

std::string_view idOf(const TLyXDBDescriptor& descriptor) {
    return {descriptor.id, strnlen(descriptor.id, sizeof descriptor.id)};
}

bool idLess(const std::unique_ptr<TLyXDBDescriptor>& a,
            const std::unique_ptr<TLyXDBDescriptor>& b) {
    return idOf(*a) < idOf(*b);
}

}  // namespace

TLyXObjList::TLyXObjList(int objectClass) : TCNSCollection(kListCapacity, kListGrowth) {
    items_.reserve(capacity());
    setClass(objectClass, 0);
}

TLyXObjList::~TLyXObjList() = default;

TLyXDBDescriptor* TLyXObjList::at(std::size_t index) const {
    return index < items_.size() ? items_[index].get() : nullptr;
}

void TLyXObjList::setClass(int objectClass, TCFlags flags) {
    objInfo_.setObjectClass(static_cast<std::uint16_t>(objectClass));
    flags_ = flags;
    setupObjFilter();
}

TLyXDBFilter& TLyXObjList::setupObjFilter() {
    TLyXDBFilter& condition = selection_.condition();
    condition.flags = static_cast<std::int32_t>(flags_);
    condition.objectClass = static_cast<std::uint32_t>(getClass());
    return condition;
}

void TLyXObjList::setCondition(const TLyXDBFilter* filter) {
    if (filter != nullptr) {
        selection_.condition() = *filter;
    }
    setupObjFilter();
}

TResult TLyXObjList::writeFilter(TCCAStream& stream) {
    return stream.writeLyXDBFilter(setupObjFilter());
}

TResult TLyXObjList::readFilter(TCCAStream& stream) {
    return stream.readLyXDBFilter(selection_.condition());
}

TResult TLyXObjList::writeIDs(TCCAStream& stream) const {
    TCStringList ids;
    for (const TCStringEntry& entry : selection_.ids()) {
        ids.add(entry.text);
    }
    return stream.writeStringList(ids);
}

TResult TLyXObjList::readIDs(TCCAStream& stream) {
    TCStringList ids;
    const TResult result = stream.readStringList(ids);
    if (isErrorCode(result)) {
        return result;
    }
    selection_.ids().clear();
    for (const TCStringEntry& entry : ids) {
        selection_.addID(entry.text.c_str());
    }
    return kResultOk;
}

std::vector<std::unique_ptr<TLyXDBDescriptor>>::iterator TLyXObjList::find(
    const TLyXDBDescriptor* descriptor) {
    if (descriptor == nullptr) {
        return items_.end();
    }
    // Equal identifiers sit together; the pointer picks the one among them.
    const std::string_view id = idOf(*descriptor);
    auto it =
        std::lower_bound(items_.begin(), items_.end(), id,
                         [](const auto& item, std::string_view key) { return idOf(*item) < key; });
    for (; it != items_.end() && idOf(**it) == id; ++it) {
        if (it->get() == descriptor) {
            return it;
        }
    }
    return items_.end();
}

void TLyXObjList::dropIndexEntry(const TLyXDBDescriptor* descriptor) {
    TCSortedStringList& index = selection_.ids();
    const long entry = index.indexOf(idOf(*descriptor));
    if (entry >= 0 && index.objectAt(static_cast<std::size_t>(entry)) ==
                          reinterpret_cast<std::intptr_t>(descriptor)) {
        index.free(static_cast<std::size_t>(entry));
    }
}

void TLyXObjList::addItem(std::unique_ptr<TLyXDBDescriptor> descriptor) {
    if (!descriptor) {
        return;
    }
    TCSortedStringList& index = selection_.ids();
    const TCString id(idOf(*descriptor));
    const long entry = index.indexOf(id);
    if (entry >= 0) {
        auto* old =
            reinterpret_cast<TLyXDBDescriptor*>(index.objectAt(static_cast<std::size_t>(entry)));
        index.free(static_cast<std::size_t>(entry));
        if (old != nullptr) {
            if (isDeleted(*old)) {
                ZQ_HLogFmtText(
                    0,
                    "TLyXObjList::addItem, record %s id=%s, serial=%s, reason=%d already deleted!",
                    old->text(lyxFldCaption).c_str(), id.c_str(), old->text(lyxFldSerial).c_str(),
                    old->revReason);
            }
            freeRecord(old);
        }
    }
    // The index takes every identifier, whatever the selection's limit: look-ups must find them.
    index.add(id, reinterpret_cast<std::intptr_t>(descriptor.get()));
    items_.reserve(capacityFor(items_.size() + 1));
    const auto position = std::upper_bound(items_.begin(), items_.end(), descriptor, idLess);
    items_.insert(position, std::move(descriptor));
}

void TLyXObjList::delItem(TLyXDBDescriptor* descriptor) {
    if (descriptor == nullptr) {
        return;
    }
    dropIndexEntry(descriptor);
    freeRecord(descriptor);
}

long TLyXObjList::freeRecord(TLyXDBDescriptor* descriptor) {
    const auto it = find(descriptor);
    if (it == items_.end()) {
        return -1;
    }
    const long index = it - items_.begin();
    items_.erase(it);
    return index;
}

TLyXDBDescriptor* TLyXObjList::byID(const char* id) const {
    const long entry = selection_.ids().indexOf(id != nullptr ? id : "");
    return entry < 0 ? nullptr
                     : reinterpret_cast<TLyXDBDescriptor*>(
                           selection_.ids().objectAt(static_cast<std::size_t>(entry)));
}

TLyXDBDescriptor* TLyXObjList::bySerial(const char* serial) const {
    const auto it = std::find_if(items_.begin(), items_.end(),
                                 [serial](const auto& item) { return hasSerial(*item, serial); });
    return it != items_.end() ? it->get() : nullptr;
}

void TLyXObjList::removeIssuedBy(const TLyXDBDescriptor* issuer) {
    if (issuer == nullptr) {
        return;
    }
    const TCString issuerId(idOf(*issuer));
    std::vector<TLyXDBDescriptor*> issued;
    for (const auto& item : items_) {
        if (tcs::iequals(
                std::string_view(item->issuerId, strnlen(item->issuerId, sizeof item->issuerId)),
                issuerId)) {
            issued.push_back(item.get());
        }
    }
    for (TLyXDBDescriptor* descriptor : issued) {
        delItem(descriptor);
    }
}

void TLyXObjList::freeItems() {
    selection_.ids().clear();
    items_.clear();
}

void TLyXObjList::clear(bool freeItems) {
    selection_.clear();
    secondFilter_ = TLyXDBFilter();
    objInfo_.clear();
    flags_ = 0;
    if (freeItems) {
        items_.clear();
    }
}

TResult TLyXObjList::saveToFile(const char* path) {
    TCCAStream stream;
    const TResult written = stream.writeLyXDBList(*this);
    return isErrorCode(written) ? written : stream.writeToFile(path);
}

TResult TLyXObjList::loadFromFile(const char* path) {
    TCCAStream stream;
    const TResult loaded = stream.readFromFile(path);
    if (isErrorCode(loaded)) {
        return loaded;
    }
    const TResult read = stream.readLyXDBList(*this);
    return isErrorCode(read) ? read : kResultOk;
}
