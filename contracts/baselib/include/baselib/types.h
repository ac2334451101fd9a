// Text and container types: thin adapters over the standard library.
// TCString is std::string holding UTF-8 (the system code page); its helpers are free functions
// in namespace tcs.
#pragma once

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using TCString = std::string;

namespace tcs {

// The part before / after the last (first) occurrence of ch; the whole text (empty text for the
// "after" forms) when ch does not occur.
TCString beforeLast(std::string_view text, char ch);
TCString afterLast(std::string_view text, char ch);
TCString beforeFirst(std::string_view text, char ch);
TCString afterFirst(std::string_view text, char ch);

// Blanks, tabs and line ends removed at both ends.
TCString trim(std::string_view text);
bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);

// Case folding of Latin and Cyrillic letters (the letters of our texts), independent of the
// process locale; other characters are kept as they are.
TCString foldCase(std::string_view text);
bool iequals(std::string_view a, std::string_view b);
// <0, 0, >0 like strcmp, on the folded texts.
int icompare(std::string_view a, std::string_view b);

// printf-style formatting into a string.
TCString format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
TCString vformat(const char* fmt, std::va_list args);

// The system code page is UTF-8: both are copies; kept so that call sites say what they mean.
inline TCString fromUtf8(std::string_view utf8) {
    return TCString(utf8);
}
inline TCString toUtf8(std::string_view text) {
    return TCString(text);
}

// UTF-8 <-> wide text (UTF-32 on this platform). Invalid bytes become U+FFFD.
std::wstring toWide(std::string_view utf8);
TCString fromWide(std::wstring_view wide);

// Base64 (RFC 4648, with padding). fromBase64 ignores line breaks and blanks and fails on any
// other character outside the alphabet or on a bad length.
TCString toBase64(const void* data, std::size_t length);
inline TCString toBase64(std::string_view bytes) {
    return toBase64(bytes.data(), bytes.size());
}
bool fromBase64(std::string_view text, std::string& bytes);

// Decimal (or 0x-prefixed hexadecimal) integer; false when the text is not one whole number.
bool toInt(std::string_view text, long long& value);

// The longest prefix of text of at most maxBytes bytes that does not split a UTF-8 character.
std::size_t utf8PrefixLength(std::string_view text, std::size_t maxBytes);

}  // namespace tcs

// One entry of a string list: the text and an attached integer value (an id, a status, a code).
struct TCStringEntry {
    TCString text;
    std::intptr_t object = 0;
};

// An ordered list of texts, each with its object value.
class TCStringList {
  public:
    TCStringList() = default;

    std::size_t count() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const TCString& at(std::size_t index) const { return entries_.at(index).text; }
    const TCString& operator[](std::size_t index) const { return entries_.at(index).text; }
    std::intptr_t objectAt(std::size_t index) const { return entries_.at(index).object; }
    void setObject(std::size_t index, std::intptr_t object) { entries_.at(index).object = object; }

    // Index of the new entry.
    std::size_t add(TCString text, std::intptr_t object = 0);
    void insert(std::size_t index, TCString text, std::intptr_t object = 0);
    // Index of the first entry equal to text (case-sensitive unless ignoreCase), -1 when none.
    long indexOf(std::string_view text, bool ignoreCase = false) const;
    // Removes the entry at index; false when out of range.
    bool free(std::size_t index);
    void clear() { entries_.clear(); }

    // One line per entry, joined by '\n'; split keeps empty lines but drops a final empty one.
    TCString join(std::string_view separator = "\n") const;
    void assignLines(std::string_view text);

    // Lines written (each followed by '\n'), -1 when the file cannot be written.
    long saveToFile(const TCString& path) const;
    // Lines read ('\r' before '\n' dropped), -1 when the file cannot be read.
    long loadFromFile(const TCString& path);

    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

  private:
    std::vector<TCStringEntry> entries_;
};

// A string list kept in order (case-insensitive unless told otherwise), duplicates refused.
class TCSortedStringList {
  public:
    explicit TCSortedStringList(std::size_t capacity = 0, std::size_t growth = 16,
                                bool ignoreCase = true);

    std::size_t count() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const TCString& at(std::size_t index) const { return entries_.at(index).text; }
    std::intptr_t objectAt(std::size_t index) const { return entries_.at(index).object; }
    std::size_t growth() const { return growth_; }

    // Index of the entry; inserted is false when an equal text was already there (kept as is).
    std::size_t add(TCString text, std::intptr_t object = 0, bool* inserted = nullptr);
    long indexOf(std::string_view text) const;
    bool contains(std::string_view text) const { return indexOf(text) >= 0; }
    bool free(std::size_t index);
    void clear() { entries_.clear(); }

    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

  private:
    bool less(std::string_view a, std::string_view b) const;
    std::size_t lowerBound(std::string_view text) const;

    std::vector<TCStringEntry> entries_;
    std::size_t growth_;
    bool ignoreCase_;
};

// name=value pairs in insertion order; names compare without regard to case.
class TCRefStringList {
  public:
    std::size_t count() const { return pairs_.size(); }
    bool empty() const { return pairs_.empty(); }
    const TCString& nameAt(std::size_t index) const { return pairs_.at(index).first; }
    const TCString& valueAt(std::size_t index) const { return pairs_.at(index).second; }

    // Replaces the value of an existing name, else appends the pair.
    void set(std::string_view name, std::string_view value);
    // Appends "name=value" (the value may be empty; a line without '=' is a name with no value).
    void addLine(std::string_view line);
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    bool remove(std::string_view name);
    void clear() { pairs_.clear(); }

    TCString getString(std::string_view name, std::string_view defaultValue = {}) const;
    // The default too when the value is not a whole number or does not fit an int.
    int getInt(std::string_view name, int defaultValue) const;
    bool getBool(std::string_view name, bool defaultValue) const;

    auto begin() const { return pairs_.begin(); }
    auto end() const { return pairs_.end(); }

  private:
    const TCString* find(std::string_view name) const;

    std::vector<std::pair<TCString, TCString>> pairs_;
};

// The growth policy of the owning collections: capacity grows in steps of `growth` items.
class TCNSCollection {
  public:
    explicit TCNSCollection(std::size_t capacity = 0, std::size_t growth = 16);
    virtual ~TCNSCollection() = default;
    TCNSCollection(const TCNSCollection&) = delete;
    TCNSCollection& operator=(const TCNSCollection&) = delete;

    virtual std::size_t count() const = 0;
    bool empty() const { return count() == 0; }
    std::size_t capacity() const { return capacity_; }
    std::size_t growth() const { return growth_; }

  protected:
    // The capacity to reserve so that `needed` items fit, advanced in growth steps.
    std::size_t capacityFor(std::size_t needed);

  private:
    std::size_t capacity_;
    std::size_t growth_;
};

// A list of owned items: the collection deletes what it holds.
template <class T>
class TCCollection : public TCNSCollection {
  public:
    explicit TCCollection(std::size_t capacity = 0, std::size_t growth = 16)
        : TCNSCollection(capacity, growth) {
        items_.reserve(this->capacity());
    }

    std::size_t count() const override { return items_.size(); }
    T* at(std::size_t index) const { return index < items_.size() ? items_[index].get() : nullptr; }

    // Takes ownership; returns the item.
    T* add(std::unique_ptr<T> item) {
        items_.reserve(capacityFor(items_.size() + 1));
        items_.push_back(std::move(item));
        return items_.back().get();
    }
    long indexOf(const T* item) const {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (items_[i].get() == item) {
                return static_cast<long>(i);
            }
        }
        return -1;
    }
    // Deletes the item at index; false when out of range.
    bool remove(std::size_t index) { return take(index) != nullptr; }
    // Hands the item at index back to the caller, out of the collection.
    std::unique_ptr<T> take(std::size_t index) {
        if (index >= items_.size()) {
            return nullptr;
        }
        std::unique_ptr<T> item = std::move(items_[index]);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        return item;
    }
    void clear() { items_.clear(); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    std::vector<std::unique_ptr<T>> items_;
};

template <class T>
using TCVector = std::vector<T>;

// A vector kept in the order of its comparison; equal items keep their order of arrival.
template <class T>
class TCSortedVector {
  public:
    using Less = std::function<bool(const T&, const T&)>;

    explicit TCSortedVector(Less less = std::less<T>(), std::size_t capacity = 0)
        : less_(std::move(less)) {
        items_.reserve(capacity);
    }

    std::size_t count() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const T& at(std::size_t index) const { return items_.at(index); }

    // Index of the new item.
    std::size_t add(T item) {
        auto pos = std::upper_bound(items_.begin(), items_.end(), item, less_);
        return static_cast<std::size_t>(items_.insert(pos, std::move(item)) - items_.begin());
    }
    // Re-sorts everything by a new comparison, which stays in force for later additions.
    void setOrder(Less less) {
        less_ = std::move(less);
        std::stable_sort(items_.begin(), items_.end(), less_);
    }
    bool remove(std::size_t index) {
        if (index >= items_.size()) {
            return false;
        }
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        return true;
    }
    void clear() { items_.clear(); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    std::vector<T> items_;
    Less less_;
};

// Base of the items that travel through lists and queues (requests, answers, notifications).
class TCListNode {
  public:
    TCListNode() = default;
    virtual ~TCListNode() = default;
    TCListNode(const TCListNode&) = delete;
    TCListNode& operator=(const TCListNode&) = delete;
};

// A named node of a tree that owns its children.
class TCStringNode : public TCListNode {
  public:
    explicit TCStringNode(TCString name = {}) : name_(std::move(name)) {}

    const TCString& name() const { return name_; }
    void setName(TCString name) { name_ = std::move(name); }
    TCStringNode* parent() const { return parent_; }

    std::size_t childCount() const { return children_.size(); }
    TCStringNode* childAt(std::size_t index) const {
        return index < children_.size() ? children_[index].get() : nullptr;
    }
    // Takes ownership; returns the child.
    TCStringNode* addChild(std::unique_ptr<TCStringNode> child);
    // The first child of that name (case-insensitive), or null.
    TCStringNode* findChild(std::string_view name) const;
    bool removeChild(std::size_t index);

  private:
    TCString name_;
    TCStringNode* parent_ = nullptr;
    std::vector<std::unique_ptr<TCStringNode>> children_;
};

// A growable memory buffer with a position: read, write, seek, resize.
class TCMemoryIOStream {
  public:
    enum class Origin { begin, current, end };

    TCMemoryIOStream() = default;
    TCMemoryIOStream(const void* data, std::size_t length);

    // Bytes read (fewer at the end of the data).
    std::size_t read(void* buffer, std::size_t length);
    // Bytes written at the position (always all of them); the buffer grows as needed.
    std::size_t write(const void* data, std::size_t length);
    // The new position, or -1 when it would fall before the start (the position is kept).
    // A position beyond the end is allowed; the next write fills the gap with zeros.
    long long seek(long long offset, Origin origin = Origin::begin);
    std::size_t position() const { return position_; }
    std::size_t size() const { return buffer_.size(); }
    // Truncates or extends with zeros; the position is kept inside the new size.
    void setSize(std::size_t size);
    void clear();

    const std::uint8_t* data() const { return buffer_.data(); }
    std::uint8_t* data() { return buffer_.data(); }
    const std::vector<std::uint8_t>& bytes() const { return buffer_; }

  private:
    std::vector<std::uint8_t> buffer_;
    std::size_t position_ = 0;
};
