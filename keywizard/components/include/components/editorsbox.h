// A scrolling column of labelled editors, one per edit entry of the core library.
#pragma once

#include <QScrollArea>

#include "components/entryeditors.h"

class QFormLayout;

class TCEditorsBox : public QScrollArea {
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ readOnly WRITE setReadOnly)
    Q_PROPERTY(bool SaveValues MEMBER SaveValues)
    Q_PROPERTY(QString HistoryPrefix MEMBER HistoryPrefix)
  public:
    explicit TCEditorsBox(QWidget* parent = nullptr);

    // A value taken from an editor, before it goes to its entry.
    std::function<void(TCEditorsBox*, TCXEditsEntry&, TCString& value)> OnGetEditorValue;
    // A value of an entry, before it goes to its editor.
    std::function<void(TCEditorsBox*, TCXEditsEntry&, TCString& value)> OnSetEditorValue;
    // Another editor for an entry; null keeps the standard one.
    std::function<TCompoundEdit*(TCEditorsBox*, TCXEditsEntry&)> OnCreateEditor;
    // With SaveValues the text entries remember what was entered, under HistoryPrefix + name.
    bool SaveValues = false;
    QString HistoryPrefix;

    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);

    // Replaces the editors with one per entry, filled with the entries' values; false when an
    // editor refused its value.
    bool setEntries(TCXEditsList& entries);
    // The editors' values into the entries.
    void storeValues();
    bool isFilled(bool report) const { return editors_.isFilled(report); }
    TCompoundEdit* editorOf(const TCString& name) const { return editors_.editorOf(name); }
    const TCEntryEditorSet& editors() const { return editors_; }

  private:
    TCompoundEdit* createEditor(TCXEditsEntry& entry, QWidget* parent);

    TCEntryEditorSet editors_;
    bool readOnly_ = false;
};
