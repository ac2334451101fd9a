// Editors for the core library's edit entries, and the link between each entry and its editor
// that the editors box, the tree edit box and the check control share.
#pragma once

#include <functional>
#include <vector>

#include "components/compoundedit.h"
#include "pkicore/editentries.h"

// The standard editor of an entry type; flags are the registered kind-flag bits.
TCompoundEdit* createEntryEditor(TCXEditType type, QWidget* parent = nullptr);

// A read-only editor is disabled, so it also counts as filled.
void setEditorReadOnly(TCompoundEdit& editor, bool readOnly);

class TCEntryEditorSet {
  public:
    struct Link {
        TCXEditsEntry* entry;
        TCompoundEdit* editor;
    };
    // May change the value on its way between an entry and its editor.
    using ValueHook = std::function<void(TCXEditsEntry&, TCString& value)>;

    void add(TCXEditsEntry& entry, TCompoundEdit& editor) { links_.push_back({&entry, &editor}); }
    void clear() { links_.clear(); }
    const std::vector<Link>& links() const { return links_; }
    TCompoundEdit* editorOf(const TCString& name) const;

    // The entries' values into their editors; false when an editor refused one.
    bool loadValues(const ValueHook& hook) const;
    // The editors' values into their entries.
    void storeValues(const ValueHook& hook) const;
    void setReadOnly(bool readOnly) const;
    // Every entry that must be filled is; the first that is not is reported when asked.
    bool isFilled(bool report) const;

  private:
    std::vector<Link> links_;
};
