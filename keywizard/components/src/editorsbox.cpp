#include "components/editorsbox.h"

#include <QFormLayout>
#include <QLabel>

#include "components/compoundhistoryedit.h"

TCEditorsBox::TCEditorsBox(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
}

void TCEditorsBox::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    editors_.setReadOnly(readOnly);
}

TCompoundEdit* TCEditorsBox::createEditor(TCXEditsEntry& entry, QWidget* parent) {
    if (OnCreateEditor) {
        if (TCompoundEdit* editor = OnCreateEditor(this, entry)) {
            editor->setParent(parent);
            return editor;
        }
    }
    if (SaveValues && entry.type == TCXEditType::xetText) {
        auto* edit = new TCompoundHistoryEdit(parent);
        defaultRegistryInfo(edit->RegInfo(), window() != this ? window()->objectName() : QString(),
                            HistoryPrefix + QString::fromStdString(entry.name));
        edit->setSaveHistory(true);
        edit->loadHistory();
        return edit;
    }
    return createEntryEditor(entry.type, parent);
}

bool TCEditorsBox::setEntries(TCXEditsList& entries) {
    editors_.clear();
    auto* column = new QWidget;
    auto* layout = new QFormLayout(column);
    for (std::size_t index = 0; index < entries.count(); ++index) {
        TCXEditsEntry& entry = entries.at(index);
        TCompoundEdit* editor = createEditor(entry, column);
        layout->addRow(new QLabel(QString::fromStdString(entry.caption)), editor);
        editors_.add(entry, *editor);
    }
    // The old column and its editors go with it.
    setWidget(column);
    editors_.setReadOnly(readOnly_);
    return editors_.loadValues([this](TCXEditsEntry& entry, TCString& value) {
        if (OnSetEditorValue) {
            OnSetEditorValue(this, entry, value);
        }
    });
}

void TCEditorsBox::storeValues() {
    editors_.storeValues([this](TCXEditsEntry& entry, TCString& value) {
        if (OnGetEditorValue) {
            OnGetEditorValue(this, entry, value);
        }
    });
    if (SaveValues) {
        for (const TCEntryEditorSet::Link& link : editors_.links()) {
            if (auto* edit = qobject_cast<TCompoundHistoryEdit*>(link.editor)) {
                edit->AddHistoryStr(edit->getUCTextValue());
            }
        }
    }
}
