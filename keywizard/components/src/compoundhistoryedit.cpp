#include "components/compoundhistoryedit.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace {

constexpr int kMaxStoredChars = 32767;

}  // namespace

TCPopupListBox::TCPopupListBox(TCompoundHistoryEdit& edit) : QListWidget(nullptr), edit_(edit) {
    setWindowFlags(Qt::Popup);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TCPopupListBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            edit_.takeSelected();
            return;
        case Qt::Key_Escape:
            hide();
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
            QListWidget::keyPressEvent(event);
            return;
        default:
            break;
    }
    if ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_D) {
        edit_.history_.clear();
        clear();
        return;
    }
    // Typing goes on in the edit; the first entry that begins with the text is selected.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
    QCoreApplication::sendEvent(edit_.lineEdit(), &copy);
    edit_.selectMatching(edit_.lineEdit()->text());
}

void TCPopupListBox::mouseMoveEvent(QMouseEvent* event) {
    if (QListWidgetItem* item = itemAt(event->position().toPoint())) {
        setCurrentItem(item);
    }
}

void TCPopupListBox::mouseReleaseEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint())) {
        edit_.takeSelected();
    } else {
        hide();
    }
}

TCompoundHistoryEdit::TCompoundHistoryEdit(QWidget* parent)
    : TCompoundEdit(parent), list_(new TCPopupListBox(*this)) {
    list_->setParent(this, Qt::Popup);
    auto* dropDown = new QToolButton;
    dropDown->setArrowType(Qt::DownArrow);
    attachButton(dropDown, buttonWidth_);
    dropDown->hide();
    connect(dropDown, &QToolButton::clicked, this, [this] {
        if (isListVisible()) {
            hideList();
        } else {
            showList();
        }
    });
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        recorded_ = getUCTextValue();
        if (!objectName().isEmpty() && recorded_ == objectName()) {
            lineEdit()->clear();
        }
    });
    lineEdit()->installEventFilter(this);
}

TCompoundHistoryEdit::~TCompoundHistoryEdit() {
    history_.add(recorded_);
    storeHistory();
}

int TCompoundHistoryEdit::itemIndex() const {
    return static_cast<int>(history_.entries().indexOf(getUCTextValue()));
}

void TCompoundHistoryEdit::setItemIndex(int index) {
    if (index >= 0 && index < history_.entries().size()) {
        setUCTextValue(history_.entries().at(index));
    }
}

void TCompoundHistoryEdit::setSaveHistory(bool save) {
    saveHistory_ = save;
    button()->setVisible(save);
    if (save) {
        defaultRegistryInfo(regInfo_, window() != this ? window()->objectName() : QString(),
                            objectName());
    }
}

void TCompoundHistoryEdit::AddHistoryStr(const QString& text) {
    if (!isListVisible()) {
        history_.add(text);
        storeHistory();
    }
}

void TCompoundHistoryEdit::loadHistory() {
    QString value;
    if (::loadHistory(regInfo_, history_, SaveValue ? &value : nullptr, kMaxStoredChars) &&
        SaveValue) {
        setUCTextValue(value);
    }
}

bool TCompoundHistoryEdit::storeHistory() {
    if (!saveHistory_ || !history_.changed() || history_.entries().isEmpty()) {
        return false;
    }
    const QString value = getUCTextValue();
    const bool saved = ::saveHistory(regInfo_, history_, SaveValue ? &value : nullptr);
    history_.setChanged(!saved);
    return saved;
}

void TCompoundHistoryEdit::showList() {
    list_->clear();
    list_->addItems(history_.entries());
    const int lines =
        std::max(std::min(rowsVisible_, static_cast<int>(history_.entries().size())), 2);
    placeDropDown(*list_, lines, lineEdit()->width());
    const qsizetype current = history_.entries().indexOf(getUCTextValue());
    if (current >= 0) {
        list_->setCurrentRow(static_cast<int>(current));
    }
    list_->show();
    list_->setFocus();
}

void TCompoundHistoryEdit::hideList() {
    list_->hide();
}

bool TCompoundHistoryEdit::isListVisible() const {
    return list_->isVisible();
}

void TCompoundHistoryEdit::takeSelected() {
    if (QListWidgetItem* item = list_->currentItem()) {
        setUCTextValue(item->text());
        lineEdit()->selectAll();
    }
    hideList();
    lineEdit()->setFocus();
}

void TCompoundHistoryEdit::selectMatching(const QString& typed) {
    for (int i = 0; i < list_->count(); ++i) {
        if (list_->item(i)->text().startsWith(typed, Qt::CaseInsensitive)) {
            list_->setCurrentRow(i);
            return;
        }
    }
}

void TCompoundHistoryEdit::stepEntry(int step) {
    const QStringList& entries = history_.entries();
    if (entries.isEmpty()) {
        return;
    }
    const int count = static_cast<int>(entries.size());
    const int current = itemIndex();
    const int next = current < 0 ? (step > 0 ? 0 : count - 1) : (current + step + count) % count;
    setUCTextValue(entries.at(next));
}

bool TCompoundHistoryEdit::setUCTextValue(const QString& text) {
    lineEdit()->setText(text);  // a masked edit fills its mask
    return true;
}

QString TCompoundHistoryEdit::getUCTextValue() const {
    const QLineEdit* edit = lineEdit();
    const QString text = edit->text().trimmed();
    if (!edit->inputMask().isEmpty() && edit->displayText().contains(QLatin1Char('_'))) {
        return QString();
    }
    return text;
}

bool TCompoundHistoryEdit::UpdateEditRect(QRect& rect) {
    if (!saveHistory_) {
        return false;
    }
    rect.setRight(rect.width() - buttonWidth_ - 1);
    return true;
}

bool TCompoundHistoryEdit::editorKeyPress(QKeyEvent* event) {
    if (TCompoundEdit::editorKeyPress(event)) {
        return true;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
            stepEntry(event->key() == Qt::Key_Down ? 1 : -1);
            return true;
        }
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget* parent = parentWidget();
        if (parent != nullptr) {
            QWidget* next = nextInFocusChain();
            while (next != nullptr && next != this && next->parentWidget() != parent) {
                next = next->nextInFocusChain();
            }
            if (next != nullptr && next != this) {
                next->setFocus(Qt::TabFocusReason);
            }
        }
        return true;
    }
    return false;
}

bool TCompoundHistoryEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit()) {
        if (event->type() == QEvent::FocusIn && (history_.entries().isEmpty() || LoadOnFocus)) {
            loadHistory();
        } else if (event->type() == QEvent::FocusOut && !isListVisible()) {
            history_.add(recorded_);
            storeHistory();
        }
    }
    return TCompoundEdit::eventFilter(watched, event);
}
