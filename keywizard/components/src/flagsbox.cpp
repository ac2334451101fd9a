#include "components/flagsbox.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace {

constexpr int kInitialWidth = 130;

}  // namespace

TCCheckListView::TCCheckListView(TCFlagsBox& box) : QTreeWidget(nullptr), box_(box) {
    setWindowFlags(Qt::Popup);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TCCheckListView::fill() {
    clear();
    const TCFlagsModel& model = box_.model_;
    setColumnCount(box_.valuesVisible_ ? 2 : 1);
    for (int i = 0; i < model.count(); ++i) {
        const TCFlagItem& flag = model.at(i);
        auto* item = new QTreeWidgetItem(this);
        item->setText(0, flag.caption);
        if (box_.valuesVisible_) {
            item->setText(1, flagValueText(flag.value));
        }
        item->setCheckState(0, flag.checked ? Qt::Checked : Qt::Unchecked);
        item->setFlags(flag.disabled ? Qt::ItemIsSelectable
                                     : Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        if (flag.disabled) {
            item->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
        }
    }
    if (box_.valuesVisible_) {
        resizeColumnToContents(1);
    }
}

void TCCheckListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        box_.toggleItem(indexOfTopLevelItem(currentItem()));
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        box_.hideList();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TCCheckListView::mousePressEvent(QMouseEvent* event) {
    if (!rect().contains(event->position().toPoint())) {
        box_.hideList();
        return;
    }
    if (QTreeWidgetItem* item = itemAt(event->position().toPoint())) {
        setCurrentItem(item);
        box_.toggleItem(indexOfTopLevelItem(item));
    }
}

void TCCheckListView::mouseMoveEvent(QMouseEvent* event) {
    if (QTreeWidgetItem* item = itemAt(event->position().toPoint())) {
        box_.setToolTip(item->text(0));
    }
    QTreeWidget::mouseMoveEvent(event);
}

void TCCheckListView::hideEvent(QHideEvent* event) {
    QTreeWidget::hideEvent(event);
    box_.updateColour();
    if (box_.OnListHide) {
        box_.OnListHide(&box_);
    }
}

TCFlagsBox::TCFlagsBox(QWidget* parent) : TCompoundEdit(parent), list_(new TCCheckListView(*this)) {
    list_->setParent(this, Qt::Popup);
    auto* dropDown = new QToolButton;
    dropDown->setArrowType(Qt::DownArrow);
    attachButton(dropDown, buttonWidth_);
    connect(dropDown, &QToolButton::clicked, this, [this] {
        if (isListVisible()) {
            hideList();
        } else {
            showList();
        }
    });
    model_.onItemChecked = [this](int index, bool) {
        if (OnItemChecked) {
            OnItemChecked(this, index, model_.at(index).value);
        }
    };
    connect(lineEdit(), &QLineEdit::editingFinished, this, &TCFlagsBox::applyEditedText);
    lineEdit()->installEventFilter(this);
    resize(kInitialWidth, sizeHint().height());
    refreshText();
    updateColour();
}

int TCFlagsBox::AddItem(const QString& caption, std::uint64_t value, bool enabled,
                        std::uint64_t excludeMask) {
    const int index = model_.addItem(caption, value, enabled, excludeMask);
    refreshText();
    return index;
}

void TCFlagsBox::clearItems() {
    model_.clear();
    refreshText();
}

void TCFlagsBox::setChecked(qulonglong mask) {
    model_.setChecked(mask);
    refreshText();
}

void TCFlagsBox::setDisabledItems(std::uint64_t mask) {
    model_.setDisabledItems(mask);
    refreshText();
}

void TCFlagsBox::setListType(TCCheckListType type) {
    model_.setListType(type);
    if (type != TCCheckListType::clsSingleSelection) {
        hideListOnSelect_ = false;
    }
    refreshText();
}

void TCFlagsBox::setHideListOnSelect(bool hide) {
    hideListOnSelect_ = hide && model_.listType() == TCCheckListType::clsSingleSelection;
}

void TCFlagsBox::setSortType(TCFlagsSortType type) {
    model_.setSortType(type);
    refreshText();
}

void TCFlagsBox::setValuesVisible(bool visible) {
    valuesVisible_ = visible;
    list_->setColumnCount(visible ? 2 : 1);
    refreshText();
}

void TCFlagsBox::setReadOnly(bool readOnly) {
    lineEdit()->setReadOnly(readOnly);
}

void TCFlagsBox::toggleItem(int index) {
    if (!model_.toggle(index)) {
        return;
    }
    refreshText();
    if (hideListOnSelect_ && model_.listType() == TCCheckListType::clsSingleSelection) {
        hideList();
    }
}

void TCFlagsBox::refreshText() {
    const QString text = model_.text();
    lineEdit()->setText(text);
    lineEdit()->setCursorPosition(0);
    setToolTip(text);
    if (list_->isVisible()) {
        const int current = list_->indexOfTopLevelItem(list_->currentItem());
        list_->fill();
        if (current >= 0 && current < list_->topLevelItemCount()) {
            list_->setCurrentItem(list_->topLevelItem(current));
        }
    }
}

void TCFlagsBox::applyEditedText() {
    if (lineEdit()->isReadOnly() || !lineEdit()->isModified()) {
        return;
    }
    lineEdit()->setModified(false);
    model_.setText(lineEdit()->text());
    refreshText();
}

void TCFlagsBox::showList() {
    list_->fill();
    const int lines = std::max(std::min(rowsVisible_, model_.count()), 3);
    placeDropDown(*list_, lines, lineEdit()->width() - 1);
    list_->show();
    list_->setFocus();
    if (model_.listType() == TCCheckListType::clsSingleSelection) {
        for (int i = 0; i < model_.count(); ++i) {
            if (model_.at(i).checked) {
                list_->setCurrentItem(list_->topLevelItem(i));
            }
        }
    }
    updateColour();
    if (OnListShow) {
        OnListShow(this);
    }
}

void TCFlagsBox::hideList() {
    if (list_->isVisible()) {
        list_->hide();
    }
}

TCFlagsBox::~TCFlagsBox() {
    // The base classes destroy the editor and the list: the focus-out and the hide of the list
    // they cause must reach a whole box, so they happen here, and nothing comes back later.
    hideList();
    QWidget* focused = QApplication::focusWidget();
    if (focused != nullptr && (focused == this || isAncestorOf(focused) || focused == list_)) {
        focused->clearFocus();
    }
    lineEdit()->removeEventFilter(this);
    OnListHide = nullptr;
}

bool TCFlagsBox::isListVisible() const {
    return list_->isVisible();
}

bool TCFlagsBox::UpdateEditRect(QRect& rect) {
    rect.setRight(rect.width() - buttonWidth_ - 1);
    return true;
}

bool TCFlagsBox::isFocusHandle(const QWidget* widget) const {
    return TCompoundEdit::isFocusHandle(widget) || widget == list_;
}

bool TCFlagsBox::editorKeyPress(QKeyEvent* event) {
    if (TCompoundEdit::editorKeyPress(event)) {
        return true;
    }
    const bool ctrlDown =
        event->key() == Qt::Key_Down && (event->modifiers() & Qt::ControlModifier);
    if (ctrlDown || (event->key() == Qt::Key_Space && lineEdit()->isReadOnly())) {
        showList();
        return true;
    }
    return false;
}

bool TCFlagsBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit()) {
        switch (event->type()) {
            case QEvent::FocusIn:
            case QEvent::FocusOut:
                updateColour();
                break;
            case QEvent::MouseButtonDblClick:
                if (model_.listType() == TCCheckListType::clsSingleSelection) {
                    model_.checkNext();
                    refreshText();
                    return true;
                }
                break;
            default:
                break;
        }
    }
    return TCompoundEdit::eventFilter(watched, event);
}

void TCFlagsBox::updateColour() {
    const bool active = lineEdit()->hasFocus() || list_->isVisible();
    setColor(QApplication::palette().color(active ? QPalette::Base : QPalette::Button));
}
