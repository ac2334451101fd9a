#include "components/treeeditbox.h"

#include "framework/translate.h"

TCTreeEditBox::TCTreeEditBox(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(2);
    setHeaderLabels({vdnTranslateStringW("Параметр"), vdnTranslateStringW("Значение")});
}

void TCTreeEditBox::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    editors_.setReadOnly(readOnly);
}

bool TCTreeEditBox::setEntries(TCXEditsList& entries) {
    editors_.clear();
    clear();
    addEntries(entries, invisibleRootItem());
    expandAll();
    editors_.setReadOnly(readOnly_);
    return editors_.loadValues({});
}

void TCTreeEditBox::addEntries(TCXEditsList& entries, QTreeWidgetItem* branch) {
    for (std::size_t index = 0; index < entries.count(); ++index) {
        TCXEditsEntry& entry = entries.at(index);
        auto* item = new QTreeWidgetItem(branch, {QString::fromStdString(entry.caption)});
        if (!entry.subEntries.empty()) {
            addEntries(entry.subEntries, item);
            continue;
        }
        TCompoundEdit* editor = createEntryEditor(entry.type);
        setItemWidget(item, 1, editor);
        editors_.add(entry, *editor);
    }
}
