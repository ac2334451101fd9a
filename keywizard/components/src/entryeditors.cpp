#include "components/entryeditors.h"

#include "components/boolbox.h"
#include "components/datetimepicker.h"
#include "components/numberedit.h"
#include "components/simpleeditors.h"

TCompoundEdit* createEntryEditor(TCXEditType type, QWidget* parent) {
    switch (type) {
        case TCXEditType::xetNumber:
            return new TCNumberEdit(parent);
        case TCXEditType::xetBool:
            return new TCBoolBox(parent);
        case TCXEditType::xetFileName:
            return new TCFileNameEdit(parent);
        case TCXEditType::xetDateTimePicker:
            return new TUXDateTimePicker(parent);
        case TCXEditType::xetDateTimeEdit:
            return new TUXDatetimeEditor(parent);
        case TCXEditType::xetFlags:
            return new TCDescriptedFlagsBox(parent);
        case TCXEditType::xetText:
            break;
    }
    return new TCompoundEdit(parent);
}

void setEditorReadOnly(TCompoundEdit& editor, bool readOnly) {
    editor.enable(!readOnly);
}

TCompoundEdit* TCEntryEditorSet::editorOf(const TCString& name) const {
    for (const Link& link : links_) {
        if (link.entry->name == name) {
            return link.editor;
        }
    }
    return nullptr;
}

bool TCEntryEditorSet::loadValues(const ValueHook& hook) const {
    bool allTaken = true;
    for (const Link& link : links_) {
        TCString value = link.entry->value;
        if (hook) {
            hook(*link.entry, value);
        }
        allTaken = link.editor->setTextValue(value) && allTaken;
    }
    return allTaken;
}

void TCEntryEditorSet::storeValues(const ValueHook& hook) const {
    for (const Link& link : links_) {
        TCString value = link.editor->getTextValue();
        if (hook) {
            hook(*link.entry, value);
        }
        link.entry->value = std::move(value);
    }
}

void TCEntryEditorSet::setReadOnly(bool readOnly) const {
    for (const Link& link : links_) {
        setEditorReadOnly(*link.editor, readOnly);
    }
}

bool TCEntryEditorSet::isFilled(bool report) const {
    for (const Link& link : links_) {
        if (link.entry->mustBeFilled &&
            !link.editor->isFilled(report, QString::fromStdString(link.entry->caption))) {
            return false;
        }
    }
    return true;
}
