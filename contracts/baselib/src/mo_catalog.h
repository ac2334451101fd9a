// A set of translations read from compiled gettext catalogs (.mo files).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "baselib/translation.h"

class TCMoCatalog {
  public:
    // Adds the entries of one compiled catalog; texts already present keep their translation.
    // False when the data is not a well-formed catalog (nothing is added then).
    bool addData(std::string_view data);
    bool addFile(const std::string& path);

    const TCTranslationEntry* find(std::string_view text) const;
    std::size_t size() const { return entries_.size(); }

  private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>()(text);
        }
    };
    std::unordered_map<std::string, std::unique_ptr<TCTranslationEntry>, Hash, std::equal_to<>>
        entries_;
};
