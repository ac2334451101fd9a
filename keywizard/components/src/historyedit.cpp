#include "components/historyedit.h"

#include "components/fieldcheck.h"

namespace {

constexpr int kMaxStoredChars = 16383;

}  // namespace

THistoryEdit::THistoryEdit(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(10);
}

THistoryEdit::~THistoryEdit() {
    storeHistory();
}

void THistoryEdit::setSaveHistory(bool save) {
    saveHistory_ = save;
    if (save) {
        defaultRegistryInfo(regInfo_, window() != this ? window()->objectName() : QString(),
                            objectName());
        loadHistory();
    }
}

void THistoryEdit::setMaxHistCount(int count) {
    history_.setMaxCount(count);
    showEntries();
}

void THistoryEdit::addCurrentText() {
    const QString text = currentText();
    if (history_.add(text)) {
        showEntries();
        setEditText(text);
        storeHistory();
    }
}

void THistoryEdit::loadHistory() {
    QString value;
    if (::loadHistory(regInfo_, history_, saveValue_ ? &value : nullptr, kMaxStoredChars)) {
        showEntries();
        if (saveValue_) {
            setEditText(value);
        }
    }
}

bool THistoryEdit::storeHistory() {
    if (!saveHistory_ || !history_.changed() || history_.entries().isEmpty()) {
        return false;
    }
    const QString value = currentText();
    const bool saved = ::saveHistory(regInfo_, history_, saveValue_ ? &value : nullptr);
    history_.setChanged(!saved);
    return saved;
}

void THistoryEdit::showEntries() {
    const QString text = currentText();
    clear();
    addItems(history_.entries());
    setEditText(text);
}

bool THistoryEdit::isFilled(bool report, const QString& fieldName) {
    return checkFieldFilled(this, !currentText().trimmed().isEmpty(), report, fieldName);
}
