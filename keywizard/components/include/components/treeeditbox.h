// The edit entries as a tree: an entry with sub-entries is a branch, every other entry a row with
// its editor.
#pragma once

#include <QTreeWidget>

#include "components/entryeditors.h"

class TCTreeEditBox : public QTreeWidget {
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ readOnly WRITE setReadOnly)
  public:
    explicit TCTreeEditBox(QWidget* parent = nullptr);

    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);

    // Replaces the tree; false when an editor refused its entry's value.
    bool setEntries(TCXEditsList& entries);
    void storeValues() const { editors_.storeValues({}); }
    bool isFilled(bool report) const { return editors_.isFilled(report); }
    TCompoundEdit* editorOf(const TCString& name) const { return editors_.editorOf(name); }
    const TCEntryEditorSet& editors() const { return editors_; }

  private:
    void addEntries(TCXEditsList& entries, QTreeWidgetItem* branch);

    TCEntryEditorSet editors_;
    bool readOnly_ = false;
};
