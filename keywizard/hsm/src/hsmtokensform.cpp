/*
 * Shows the HSM tokens as a list from which one is chosen and, in write mode, lets the user add,
 * initialize and delete entries. The buttons, the context menu and a double click all go through
 * the same actions, whose enabled state follows the selection. The handlers leave the work itself
 * to work_ and then bring the affected row up to date. Each row holds the address of its
 * descriptor rather than a copy, so rows and the entries of work_ must be kept in step. The
 * selection outlives the modal loop, and the caller reads the chosen token from it.
 */
#include "hsm/hsmtokensform.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "components/advancedlistview.h"
#include "dialogs/modalresults.h"
#include "framework/compstorage.h"
#include "framework/translate.h"

namespace {

// Data role in column 0 that holds the descriptor's address as an integer.
constexpr int kDescriptorRole = Qt::UserRole + 1;

// A button that shows and triggers an action, enabled and visible with it.
QPushButton* actionButton(QWidget* parent, QAction* action, const char* name) {
    auto* button = new QPushButton(action->text(), parent);
    button->setObjectName(QString::fromLatin1(name));
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // State is copied only when the action changes, not when the button is made. The new button is
    // enabled like its action, and updateActions, first called from fill, then brings both in
    // line.
    QObject::connect(action, &QAction::changed, button, [button, action] {
        button->setEnabled(action->isEnabled());
        button->setVisible(action->isVisible());
    });
    return button;
}

}  // namespace

THSMTokensForm::THSMTokensForm(QWidget* owner, TCHsmTokenWork& work, bool writeMode)
    : QDialog(owner), work_(work), writeMode_(writeMode) {
    setObjectName(QStringLiteral("HSMTokensForm"));
    setWindowTitle(vdnTranslateStringW("Работа с HSM-токенами"));
    auto* layout = new QHBoxLayout(this);
    alv1_ = new TCAdvancedListView(this);
    alv1_->setObjectName(QStringLiteral("alv1"));
    alv1_->setRootIsDecorated(false);
    alv1_->setSelectionBehavior(QAbstractItemView::SelectRows);
    alv1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    alv1_->setHeaderLabels({vdnTranslateStringW("Имя носителя"), vdnTranslateStringW("Название"),
                            vdnTranslateStringW("Серийный №")});
    alv1_->setColumnWidth(0, 120);
    alv1_->setColumnWidth(1, 250);
    alv1_->setColumnWidth(2, 120);
    alv1_->setMinimumWidth(500);
    alv1_->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(alv1_, 1);

    actOk_ = new QAction(vdnTranslateStringW("Выбрать"), this);
    actCancel_ = new QAction(vdnTranslateStringW("Отменить"), this);
    actAdd_ = new QAction(vdnTranslateStringW("Добавить"), this);
    actInitialize_ = new QAction(vdnTranslateStringW("Инициализировать"), this);
    actDelete_ = new QAction(vdnTranslateStringW("Удалить"), this);
    connect(actOk_, &QAction::triggered, this, [this] { actOkExecute(); });
    connect(actCancel_, &QAction::triggered, this, [this] { done(kModalCancel); });
    connect(actAdd_, &QAction::triggered, this, [this] { actAddExecute(); });
    connect(actInitialize_, &QAction::triggered, this, [this] { actInitializeExecute(); });
    connect(actDelete_, &QAction::triggered, this, [this] { actDeleteExecute(); });

    auto* side = new QVBoxLayout;
    btnOk_ = actionButton(this, actOk_, "btnOk");
    btnOk_->setDefault(true);
    btnCancel_ = actionButton(this, actCancel_, "btnCancel");
    side->addWidget(btnOk_);
    side->addWidget(btnCancel_);
    side->addStretch();
    pnl3_ = new QWidget(this);
    pnl3_->setObjectName(QStringLiteral("pnl3"));
    auto* management = new QVBoxLayout(pnl3_);
    management->setContentsMargins(0, 0, 0, 0);
    management->addWidget(actionButton(pnl3_, actAdd_, "btnAdd"));
    management->addWidget(actionButton(pnl3_, actInitialize_, "btnChange"));
    management->addWidget(actionButton(pnl3_, actDelete_, "btnClear"));
    side->addWidget(pnl3_);
    layout->addLayout(side);

    popup_ = new QMenu(this);
    popup_->addActions({actOk_, actAdd_, actInitialize_, actDelete_});
    connect(alv1_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(alv1_->viewport()->mapToGlobal(at)); });
    connect(alv1_, &QTreeWidget::itemSelectionChanged, this, [this] { updateActions(); });
    // Triggering the action instead of calling the handler keeps a double click subject to the
    // same enabled state as the button.
    connect(alv1_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (actOk_->isEnabled()) {
            actOk_->trigger();
        }
    });

    pnl3_->setVisible(writeMode_);
    // Hiding the panel alone would leave these commands in the context menu, which shows the same
    // actions.
    for (QAction* action : {actAdd_, actInitialize_, actDelete_}) {
        action->setVisible(writeMode_);
    }

    storage_ = new TCCompStorage(this);
    storage_->RegKey = QStringLiteral("Software\\Verdan\\LyX509");
    storage_->StorePosition = true;
    fill();
}

// Fills a new row or refreshes an existing one. The descriptor must stay at the same address for
// as long as the row exists, since selectedDescriptor turns the stored number back into a pointer.
void THSMTokensForm::setRow(QTreeWidgetItem* item, const TCHSMTokenDescriptor& descriptor) {
    item->setText(0, QString::fromUtf8(descriptor.tokenName));
    item->setText(1, QString::fromUtf8(descriptor.nick));
    item->setText(2, QString::fromUtf8(descriptor.serial));
    item->setData(0, kDescriptorRole, QVariant::fromValue(reinterpret_cast<quintptr>(&descriptor)));
    // Rows without the mark keep an empty one of its size, so that the names line up.
    static const QIcon none = [] {
        QPixmap empty(16, 16);
        empty.fill(Qt::transparent);
        return QIcon(empty);
    }();
    item->setIcon(0, descriptor.hasCriticalKeys()
                         ? style()->standardIcon(QStyle::SP_MessageBoxWarning)
                         : none);
}

void THSMTokensForm::fill() {
    // Repainting is held off until the rows are rebuilt and sorted by column 2, the serial number.
    alv1_->setUpdatesEnabled(false);
    alv1_->clear();
    for (const auto& descriptor : work_.tokens()) {
        setRow(new QTreeWidgetItem(alv1_), *descriptor);
    }
    alv1_->SetSortColumn(2);
    alv1_->setUpdatesEnabled(true);
    // Clearing the list dropped the old selection, so the actions are worked out afresh.
    updateActions();
}

// Compares addresses, not texts, so two entries with equal names or serials still lead to their
// own rows. Returns null when no row carries the address.
QTreeWidgetItem* THSMTokensForm::rowOf(const TCHSMTokenDescriptor* descriptor) const {
    for (int i = 0; i < alv1_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = alv1_->topLevelItem(i);
        if (item->data(0, kDescriptorRole).value<quintptr>() ==
            reinterpret_cast<quintptr>(descriptor)) {
            return item;
        }
    }
    return nullptr;
}

TCHSMTokenDescriptor* THSMTokensForm::selectedDescriptor() const {
    const QList<QTreeWidgetItem*> selected = alv1_->selectedItems();
    // Only a single selected row counts: with none or with two the result is null, and
    // updateActions then disables choosing, initializing and deleting.
    if (selected.size() != 1) {
        return nullptr;
    }
    return reinterpret_cast<TCHSMTokenDescriptor*>(
        selected.first()->data(0, kDescriptorRole).value<quintptr>());
}

void THSMTokensForm::selectDescriptor(const TCHSMTokenDescriptor* descriptor) {
    // Clearing first leaves the given row as the only one selected, which selectedDescriptor
    // requires. A descriptor without a row leaves nothing selected.
    alv1_->clearSelection();
    if (QTreeWidgetItem* item = rowOf(descriptor)) {
        alv1_->setCurrentItem(item);
        item->setSelected(true);
    }
}

void THSMTokensForm::updateActions() {
    const bool one = selectedDescriptor() != nullptr;
    // Adding is left out because it needs no selected row.
    for (QAction* action : {actOk_, actInitialize_, actDelete_}) {
        action->setEnabled(one);
    }
}

void THSMTokensForm::actOkExecute() {
    TCHSMTokenDescriptor* descriptor = selectedDescriptor();
    if (descriptor == nullptr) {
        return;
    }
    // On success the selection is left alone, because selectHsmToken reads it after exec returns.
    // On failure the window stays open and the row is redrawn from the descriptor, in case the
    // attempt changed it.
    if (work_.chooseToken(*descriptor, writeMode_)) {
        done(kModalOk);
    } else if (QTreeWidgetItem* item = rowOf(descriptor)) {
        setRow(item, *descriptor);
    }
}

void THSMTokensForm::actAddExecute() {
    // A null result means no entry was added, so the list and the selection stay as they are.
    if (TCHSMTokenDescriptor* added = work_.addToken()) {
        setRow(new QTreeWidgetItem(alv1_), *added);
        selectDescriptor(added);
    }
}

void THSMTokensForm::actInitializeExecute() {
    TCHSMTokenDescriptor* descriptor = selectedDescriptor();
    if (descriptor != nullptr) {
        work_.initializeEntry(*descriptor);
        // Redrawn whatever the outcome, so the row shows the descriptor's present state. The row
        // exists because the descriptor was just taken from the selection.
        setRow(rowOf(descriptor), *descriptor);
    }
}

void THSMTokensForm::actDeleteExecute() {
    TCHSMTokenDescriptor* descriptor = selectedDescriptor();
    if (descriptor == nullptr) {
        return;
    }
    // The row is looked up before the deletion, as the descriptor must not be relied on
    // afterwards. When deletion is refused, the row stays.
    QTreeWidgetItem* item = rowOf(descriptor);
    if (work_.deleteToken(*descriptor)) {
        // Destroying the item also takes it out of the tree, and with it the stored address of the
        // deleted entry.
        delete item;
        updateActions();
    }
}

// Escape and the window's close button end here, giving the same result as actCancel_.
void THSMTokensForm::reject() {
    done(kModalCancel);
}
