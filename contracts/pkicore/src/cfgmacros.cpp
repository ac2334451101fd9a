/*
 * Keeps named configuration macros in one process-wide registry and replaces their references in
 * texts. Names are case-folded for storing and lookup, and a mutex guards each registry access.
 * substCFGMacroValues drives expand, which calls itself for macros inside values and carries the
 * list of macros being expanded. A reference that cannot be resolved stays in the result as
 * written, and the status tells why.
 */
#include "pkicore/cfgmacros.h"

#include "markedtext.h"
#include "pkicore/corecodes.h"

#include <baselib/datadir.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace {

constexpr std::size_t kMaxNesting = 16;
constexpr char kAllUsers[] = "ALLUSERS";

class MacroRegistry {
  public:
    void set(const TCString& name, const TCString& value) {
        std::lock_guard lock(mutex_);
        values_[tcs::foldCase(name)] = value;
    }
    void erase(const TCString& name) {
        std::lock_guard lock(mutex_);
        values_.erase(tcs::foldCase(name));
    }
    // Returns a copy, so the lock is released before a value is expanded and nested lookups can
    // take it again.
    std::optional<TCString> get(const TCString& name) const {
        std::lock_guard lock(mutex_);
        const auto found = values_.find(tcs::foldCase(name));
        if (found != values_.end()) {
            return found->second;
        }
        // A registered value comes first, so ALLUSERS can be overridden; erasing it brings the
        // shared data directory back.
        if (tcs::iequals(name, kAllUsers)) {
            return getSharedDataDir();
        }
        return std::nullopt;
    }

  private:
    mutable std::mutex mutex_;
    std::map<TCString, TCString> values_;
};

MacroRegistry& registry() {
    static MacroRegistry instance;  // initialised once, thread-safe since C++11
    return instance;
}

// The folded names of the macros being expanded, outermost first.
using ExpansionPath = std::vector<TCString>;

bool onPath(const ExpansionPath& path, const TCString& name) {
    const TCString folded = tcs::foldCase(name);
    return std::find(path.begin(), path.end(), folded) != path.end();
}

// A cycle is caught where a macro reappears inside its own value, not at the nesting limit:
// a value naming its macro k times would otherwise cost k^limit expansions.
TResult expand(const TCString& text, bool nested, ExpansionPath& path, TCString& out) {
    TResult status = kResultOk;
    pkicore::substituteMarked(text, '$', out,
                              [&](const TCString& name, std::string_view token, TCString& to) {
                                  const std::optional<TCString> value = registry().get(name);
                                  if (!value) {
                                      to += token;
                                      // Records an unknown macro only if nothing went wrong
                                      // earlier, while a loop overwrites any status. A text with
                                      // both therefore reports kLyXMacroLoop.
                                      status = status == kResultOk ? kLyXUnknownMacro : status;
                                      return;
                                  }
                                  // Without nesting the value goes in as it stands, and macro
                                  // references inside it are not looked at.
                                  if (!nested) {
                                      to += *value;
                                      return;
                                  }
                                  // Up to 16 macros can be open at once; a deeper one is reported
                                  // as a loop even if no name repeats.
                                  if (path.size() >= kMaxNesting || onPath(path, name)) {
                                      to += token;
                                      status = kLyXMacroLoop;
                                      return;
                                  }
                                  TCString inner;
                                  path.push_back(tcs::foldCase(name));
                                  const TResult innerStatus = expand(*value, nested, path, inner);
                                  path.pop_back();
                                  // A loop drops the partial expansion at every level. With A
                                  // naming B and B naming A, a text that refers to A keeps that
                                  // reference unchanged. An unknown inner macro differs: the rest
                                  // of the value is still inserted.
                                  if (innerStatus == kLyXMacroLoop) {
                                      to += token;
                                      status = kLyXMacroLoop;
                                      return;
                                  }
                                  to += inner;
                                  if (status == kResultOk) {
                                      status = innerStatus;
                                  }
                              });
    return status;
}

}  // namespace

TResult registerCFGMacro(const TCString& name, const TCString& value) {
    // A name containing the marker could not be told apart from the end of its reference.
    if (name.empty() || name.find('$') != TCString::npos) {
        return kLyXBadMacroName;
    }
    registry().set(name, value);
    return kResultOk;
}

TCString getCFGMacroValue(const TCString& name) {
    // Gives an empty text both for an unset macro and for one set to empty; isCFGMacroSet tells
    // them apart, and it is true for ALLUSERS even when nothing was registered.
    return registry().get(name).value_or(TCString());
}

bool isCFGMacroSet(const TCString& name) {
    return registry().get(name).has_value();
}

void unregisterCFGMacro(const TCString& name) {
    registry().erase(name);
}

TCString substCFGMacroValues(const TCString& text, bool expandNested, TResult* status) {
    TCString out;
    ExpansionPath path;
    // The text is returned whatever the status, so callers that pass null for status cannot notice
    // unresolved macros.
    const TResult rc = expand(text, expandNested, path, out);
    if (status != nullptr) {
        *status = rc;
    }
    return out;
}
