#include "dialogs/seldevform.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <mutex>

#include "dialogs/modalresults.h"
#include "framework/compstorage.h"
#include "framework/dialogowner.h"
#include "framework/translate.h"
#include "tokenstore/p11slot.h"

namespace {

constexpr int kEntryRole = Qt::UserRole + 1;

std::mutex sortLock;
TCDeviceSortOrder sharedSortOrder;

}  // namespace

TSelDevForm::TSelDevForm(QWidget* owner, bool threeColumns)
    : QDialog(owner), threeColumns_(threeColumns) {
    setObjectName(QStringLiteral("SelDevForm"));
    setWindowTitle(vdnTranslateStringW("Выбор носителя"));
    auto* layout = new QVBoxLayout(this);
    lv1_ = new QTreeWidget(this);
    lv1_->setObjectName(QStringLiteral("lv1"));
    lv1_->setRootIsDecorated(false);
    lv1_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv1_->setAlternatingRowColors(true);
    if (threeColumns_) {
        lv1_->setHeaderLabels({vdnTranslateStringW("Имя носителя"), vdnTranslateStringW("Название"),
                               vdnTranslateStringW("Серийный №")});
        lv1_->setColumnWidth(0, 200);
        lv1_->setColumnWidth(1, 100);
        lv1_->setColumnWidth(2, 80);
    } else {
        lv1_->setHeaderLabels({vdnTranslateStringW("Имя носителя")});
    }
    lv1_->header()->setSectionsClickable(true);
    lv1_->header()->setSortIndicatorShown(true);
    connect(lv1_->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        {
            std::lock_guard lock(sortLock);
            sharedSortOrder = nextDeviceSortOrder(sharedSortOrder, column);
        }
        sortBy(column);
    });
    layout->addWidget(lv1_);

    act1_ = new QAction(vdnTranslateStringW("Выбрать"), this);
    connect(act1_, &QAction::triggered, this, [this] {
        if (selectedEntry() != nullptr) {
            done(kModalOk);
        }
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1_ = new QPushButton(act1_->text(), this);
    Button1_->setDefault(true);
    connect(Button1_, &QPushButton::clicked, act1_, &QAction::trigger);
    connect(act1_, &QAction::changed, Button1_,
            [this] { Button1_->setEnabled(act1_->isEnabled()); });
    Button2_ = new QPushButton(vdnTranslateStringW("Отменить"), this);
    connect(Button2_, &QPushButton::clicked, this, [this] { done(kModalCancel); });
    buttons->addWidget(Button1_);
    buttons->addWidget(Button2_);
    layout->addLayout(buttons);
    connect(lv1_, &QTreeWidget::itemSelectionChanged, this, [this] { updateActions(); });
    connect(lv1_, &QTreeWidget::itemDoubleClicked, act1_, &QAction::trigger);

    cmpstrg1_ = new TCCompStorage(this);
    cmpstrg1_->RegKey = QStringLiteral("Software\\Verdan\\LyX509");
    cmpstrg1_->ValueName =
        threeColumns_ ? QStringLiteral("SelDevForm_W") : QStringLiteral("SelDevForm");
    cmpstrg1_->StorePosition = true;
    cmpstrg1_->SetStoredProps({QStringLiteral("lv1.Columns")});
    updateActions();
}

void TSelDevForm::fill(const std::vector<TCDeviceEntry>& list) {
    entries_ = list;
    lv1_->setUpdatesEnabled(false);
    lv1_->clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const TCDeviceEntry& entry = entries_[i];
        QStringList texts{QString::fromUtf8(entry.text)};
        if (threeColumns_ && entry.slot != nullptr) {
            texts << QString::fromUtf8(entry.slot->getLabel())
                  << QString::fromUtf8(entry.slot->getSerial());
        }
        auto* item = new QTreeWidgetItem(lv1_, texts);
        item->setData(0, kEntryRole, static_cast<int>(i));
    }
    if (!threeColumns_) {
        lv1_->resizeColumnToContents(0);
        lv1_->setColumnWidth(0, std::max(lv1_->columnWidth(0), lv1_->header()->sectionSizeHint(0)));
    }
    TCDeviceSortOrder order;
    {
        std::lock_guard lock(sortLock);
        order = sharedSortOrder;
    }
    lv1_->setUpdatesEnabled(true);
    if (order.column < lv1_->columnCount()) {
        sortBy(order.column);
    }
    if (lv1_->topLevelItemCount() > 0) {
        lv1_->setCurrentItem(lv1_->topLevelItem(0));
    }
    updateActions();
}

void TSelDevForm::sortBy(int column) {
    TCDeviceSortOrder order;
    {
        std::lock_guard lock(sortLock);
        order = sharedSortOrder;
    }
    const Qt::SortOrder direction = order.ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    QList<QTreeWidgetItem*> items;
    while (lv1_->topLevelItemCount() > 0) {
        items << lv1_->takeTopLevelItem(0);
    }
    std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        const int compared =
            QString::compare(a->text(column), b->text(column), Qt::CaseInsensitive);
        return order.ascending ? compared < 0 : compared > 0;
    });
    lv1_->addTopLevelItems(items);
    lv1_->header()->setSortIndicator(column, direction);
}

const TCDeviceEntry* TSelDevForm::selectedEntry() const {
    const QList<QTreeWidgetItem*> selected = lv1_->selectedItems();
    if (selected.size() != 1) {
        return nullptr;
    }
    return &entries_.at(static_cast<std::size_t>(selected.first()->data(0, kEntryRole).toInt()));
}

void TSelDevForm::updateActions() {
    act1_->setEnabled(lv1_->selectedItems().size() == 1);
    Button1_->setEnabled(act1_->isEnabled());
}

bool selectDevice(const std::vector<TCDeviceEntry>& list, TCString& path) {
    const bool threeColumns = !path.empty() && path[0] == kHsmDeviceType;
    TSelDevForm form(dialogOwner(), threeColumns);
    form.fill(list);
    if (form.exec() != kModalOk || form.selectedEntry() == nullptr) {
        return false;
    }
    path = form.selectedEntry()->text;
    return true;
}

const TCP11Slot* selectDeviceSlot(const std::vector<TCDeviceEntry>& list) {
    TSelDevForm form(dialogOwner(), true);
    form.fill(list);
    if (form.exec() != kModalOk || form.selectedEntry() == nullptr) {
        return nullptr;
    }
    return form.selectedEntry()->slot;
}

void TSelDevForm::reject() {
    done(kModalCancel);
}
