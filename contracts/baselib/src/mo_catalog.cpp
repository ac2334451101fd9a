// Reader of the GNU .mo format: a header, then two tables of (length, offset) pairs pointing at
// the original texts and at their translations.
#include "mo_catalog.h"

#include "baselib/files.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace {

constexpr std::uint32_t kMagic = 0x950412DEu;
// The same number with its bytes reversed, which marks a file written in the other byte order.
constexpr std::uint32_t kMagicSwapped = 0xDE120495u;
constexpr char kContextSeparator = '\x04';

// Call readHeader first and go on only if it returns true: the accessors rely on the table
// positions it stores. The reader and the texts it returns are views, so the data must outlive
// them.
class MoReader {
  public:
    explicit MoReader(std::string_view data) : data_(data) {}

    bool readHeader() {
        // Read without swapping, since the byte order is known only after this word has been
        // compared.
        const auto magic = word(0, false);
        if (!magic || (*magic != kMagic && *magic != kMagicSwapped)) {
            return false;
        }
        swapped_ = *magic == kMagicSwapped;
        const auto revision = word(4);
        const auto count = word(8);
        const auto originals = word(12);
        const auto translations = word(16);
        // The major revision is in the upper 16 bits, and 0 and 1 are accepted: 0x00010001 passes,
        // 0x00020000 does not.
        if (!revision || (*revision >> 16) > 1 || !count || !originals || !translations) {
            return false;
        }
        count_ = *count;
        originals_ = *originals;
        translations_ = *translations;
        // Both tables must lie inside the data before their count sizes anything.
        const std::uint64_t tableBytes = static_cast<std::uint64_t>(count_) * 8;
        // The sums are 64-bit, so large 32-bit values from the file cannot wrap around and pass.
        return originals_ + tableBytes <= data_.size() &&
               translations_ + tableBytes <= data_.size();
    }

    std::uint32_t count() const { return count_; }
    std::optional<std::string_view> original(std::uint32_t index) const {
        return text(originals_, index);
    }
    std::optional<std::string_view> translation(std::uint32_t index) const {
        return text(translations_, index);
    }

  private:
    std::optional<std::uint32_t> word(std::uint64_t offset, bool maySwap = true) const {
        if (offset + 4 > data_.size()) {
            return std::nullopt;
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(data_.data() + offset);
        // Built byte by byte, so the result does not depend on the host's byte order or on
        // alignment: DE 12 04 95 gives 0x950412DE.
        std::uint32_t value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                              (static_cast<std::uint32_t>(bytes[3]) << 24);
        if (maySwap && swapped_) {
            value = __builtin_bswap32(value);
        }
        return value;
    }

    std::optional<std::string_view> text(std::uint32_t table, std::uint32_t index) const {
        // Each slot takes 8 bytes: for a table at 28, index 2 has its length at 44 and its offset
        // at 48.
        const std::uint64_t slot = table + static_cast<std::uint64_t>(index) * 8;
        const auto length = word(slot);
        const auto offset = word(slot + 4);
        if (!length || !offset || static_cast<std::uint64_t>(*offset) + *length > data_.size()) {
            return std::nullopt;
        }
        return data_.substr(*offset, *length);
    }

    std::string_view data_;
    bool swapped_ = false;
    std::uint32_t count_ = 0;
    std::uint32_t originals_ = 0;
    std::uint32_t translations_ = 0;
};

// A plural entry holds its forms separated by NUL; the singular (first) form is used.
std::string_view firstForm(std::string_view text) {
    // Without a NUL, find gives npos and the whole text is kept.
    return text.substr(0, text.find('\0'));
}

}  // namespace

bool TCMoCatalog::addData(std::string_view data) {
    MoReader reader(data);
    if (!reader.readHeader()) {
        return false;
    }
    // All pairs are read before the first is entered, so a bad one at the end of the file leaves
    // the catalog unchanged. The views point into data and are copied only when entered.
    std::vector<std::pair<std::string_view, std::string_view>> pairs;
    pairs.reserve(reader.count());
    for (std::uint32_t i = 0; i < reader.count(); ++i) {
        const auto original = reader.original(i);
        const auto translation = reader.translation(i);
        if (!original || !translation) {
            return false;
        }
        pairs.emplace_back(firstForm(*original), firstForm(*translation));
    }
    for (const auto& [original, translation] : pairs) {
        // The header (empty text), texts with a context and untranslated texts are not entries.
        if (original.empty() || translation.empty() ||
            original.find(kContextSeparator) != std::string_view::npos ||
            entries_.find(original) != entries_.end()) {
            continue;
        }
        // Entries already present are not replaced, so pointers returned by find stay valid when
        // further catalogs are added, as long as the catalog itself lives.
        entries_.emplace(std::string(original),
                         std::make_unique<TCTranslationEntry>(std::string(translation)));
    }
    return true;
}

bool TCMoCatalog::addFile(const std::string& path) {
    std::string data;
    return readWholeFile(path, data) && addData(data);
}

const TCTranslationEntry* TCMoCatalog::find(std::string_view text) const {
    // The transparent hash and comparison let a string_view be looked up without making a
    // std::string.
    const auto it = entries_.find(text);
    return it == entries_.end() ? nullptr : it->second.get();
}
