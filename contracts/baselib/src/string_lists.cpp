// TCStringList, TCSortedStringList and TCRefStringList.
#include <climits>
#include <fstream>

#include "baselib/files.h"
#include "baselib/types.h"

// ---- TCStringList

std::size_t TCStringList::add(TCString text, std::intptr_t object) {
    entries_.push_back({std::move(text), object});
    return entries_.size() - 1;
}

void TCStringList::insert(std::size_t index, TCString text, std::intptr_t object) {
    // An index past the end is clamped, so inserting at 10 into a list of 3 appends at position 3.
    const std::size_t at = std::min(index, entries_.size());
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), {std::move(text), object});
}

// Linear search that returns the lowest matching position, or -1. Duplicates may exist, because
// add() and insert() do not look for them.
long TCStringList::indexOf(std::string_view text, bool ignoreCase) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (ignoreCase ? tcs::iequals(entries_[i].text, text) : entries_[i].text == text) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

bool TCStringList::free(std::size_t index) {
    if (index >= entries_.size()) {
        return false;
    }
    // Later entries move down by one, so a loop that frees several indexes should run from the
    // highest to the lowest.
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

TCString TCStringList::join(std::string_view separator) const {
    TCString out;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out += entries_[i].text;
    }
    return out;
}

// Replaces the whole content. A final newline adds no empty entry, but an empty line in the middle
// does: "a\r\n\nb\n" gives "a", "" and "b". The text must not be a view into this list's own
// entries, since they are destroyed first.
void TCStringList::assignLines(std::string_view text) {
    entries_.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        add(TCString(line));
        // For a last line without a newline, end is text.size(), so start lands one past it and
        // the loop ends.
        start = end + 1;
    }
}

// Returns the number of entries written, or -1. Objects are not saved, and an entry that contains
// a newline comes back from loadFromFile() as several entries. Opening truncates the file, so its
// old content is lost even if a later write fails.
long TCStringList::saveToFile(const TCString& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        return -1;
    }
    for (const auto& entry : entries_) {
        out << entry.text << '\n';
    }
    // Buffered data must reach the file before the stream state is tested, or a late write error
    // would be missed.
    out.flush();
    return out ? static_cast<long>(entries_.size()) : -1;
}

long TCStringList::loadFromFile(const TCString& path) {
    std::string text;
    // The list is changed only after the read has succeeded, so a failure keeps the old entries.
    if (!readWholeFile(path, text)) {
        return -1;
    }
    assignLines(text);
    return static_cast<long>(entries_.size());
}

// ---- TCSortedStringList

TCSortedStringList::TCSortedStringList(std::size_t capacity, std::size_t growth, bool ignoreCase)
    : growth_(growth == 0 ? 1 : growth), ignoreCase_(ignoreCase) {
    // The capacity only reserves room; the list starts empty. A growth of 0 has become 1, so that
    // add() requests more room when the list is full.
    entries_.reserve(capacity);
}

// The one ordering used for both inserting and searching. Entries must stay sorted by it, or the
// binary search gives wrong positions.
bool TCSortedStringList::less(std::string_view a, std::string_view b) const {
    return ignoreCase_ ? tcs::icompare(a, b) < 0 : a < b;
}

// Position of the first entry not less than text, or the size if there is none. With "a" and "c"
// stored, "b" gives 1 and "d" gives 2.
std::size_t TCSortedStringList::lowerBound(std::string_view text) const {
    const auto pos = std::lower_bound(entries_.begin(), entries_.end(), text,
                                      [this](const TCStringEntry& entry, std::string_view value) {
                                          return less(entry.text, value);
                                      });
    return static_cast<std::size_t>(pos - entries_.begin());
}

// Keeps texts unique under less(). If the text is already there, the stored entry and its object
// stay as they are and its index is returned.
std::size_t TCSortedStringList::add(TCString text, std::intptr_t object, bool* inserted) {
    const std::size_t index = lowerBound(text);
    // lowerBound() already ensures that the entry is not less than text, so one more comparison
    // the other way proves equality.
    const bool present = index < entries_.size() && !less(text, entries_[index].text);
    if (inserted != nullptr) {
        *inserted = !present;
    }
    if (!present) {
        if (entries_.size() == entries_.capacity()) {
            // Requests growth_ more places: a full list of 10 with a growth of 5 asks for 15. The
            // index stays usable after the reallocation, where an iterator would not.
            entries_.reserve(entries_.capacity() + growth_);
        }
        entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(index),
                        {std::move(text), object});
    }
    return index;
}

long TCSortedStringList::indexOf(std::string_view text) const {
    const std::size_t index = lowerBound(text);
    if (index < entries_.size() && !less(text, entries_[index].text)) {
        return static_cast<long>(index);
    }
    return -1;
}

bool TCSortedStringList::free(std::size_t index) {
    if (index >= entries_.size()) {
        return false;
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

// ---- TCRefStringList

const TCString* TCRefStringList::find(std::string_view name) const {
    for (const auto& pair : pairs_) {
        if (tcs::iequals(pair.first, name)) {
            // The pointer refers into pairs_, so adding or removing pairs can invalidate it.
            return &pair.second;
        }
    }
    return nullptr;
}

void TCRefStringList::set(std::string_view name, std::string_view value) {
    for (auto& pair : pairs_) {
        if (tcs::iequals(pair.first, name)) {
            // Only the value changes; the name keeps the spelling it was first stored with.
            pair.second = TCString(value);
            return;
        }
    }
    pairs_.emplace_back(TCString(name), TCString(value));
}

// Splits at the first '=', so "a=b=c" gives the name "a" and the value "b=c". Blanks are kept and
// duplicates are not checked; find() then returns the earlier pair.
void TCRefStringList::addLine(std::string_view line) {
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) {
        pairs_.emplace_back(TCString(line), TCString());
    } else {
        pairs_.emplace_back(TCString(line.substr(0, eq)), TCString(line.substr(eq + 1)));
    }
}

bool TCRefStringList::remove(std::string_view name) {
    for (auto it = pairs_.begin(); it != pairs_.end(); ++it) {
        if (tcs::iequals(it->first, name)) {
            // Erasing invalidates the iterator, hence the immediate return. A later pair with the
            // same name stays and becomes the one that find() returns.
            pairs_.erase(it);
            return true;
        }
    }
    return false;
}

TCString TCRefStringList::getString(std::string_view name, std::string_view defaultValue) const {
    const TCString* value = find(name);
    return value != nullptr ? *value : TCString(defaultValue);
}

int TCRefStringList::getInt(std::string_view name, int defaultValue) const {
    const TCString* text = find(name);
    long long value = 0;
    // The parsed number is wider than int, so "3000000000" parses but falls outside the range and
    // gives the default.
    if (text == nullptr || !tcs::toInt(*text, value) || value < INT_MIN || value > INT_MAX) {
        return defaultValue;
    }
    return static_cast<int>(value);
}

bool TCRefStringList::getBool(std::string_view name, bool defaultValue) const {
    const TCString* text = find(name);
    if (text == nullptr) {
        return defaultValue;
    }
    // Blanks and letter case are ignored, so " YES " counts as true. An empty or unknown word ends
    // at the default below.
    const TCString value = tcs::foldCase(tcs::trim(*text));
    if (value == "1" || value == "true" || value == "yes" || value == "on") {
        return true;
    }
    if (value == "0" || value == "false" || value == "no" || value == "off") {
        return false;
    }
    return defaultValue;
}
