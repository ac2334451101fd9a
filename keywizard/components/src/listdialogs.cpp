#include "components/listdialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "components/advancedlistview.h"
#include "components/historyedit.h"
#include "framework/translate.h"

namespace {

QDialogButtonBox* dialogButtons(QDialog* dialog, const QString& acceptText) {
    auto* box = new QDialogButtonBox(dialog);
    box->addButton(acceptText, QDialogButtonBox::AcceptRole)->setDefault(true);
    box->addButton(vdnTranslateStringW("Отменить"), QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

QGroupBox* pairGroup(QRadioButton* first, QRadioButton* second) {
    auto* group = new QGroupBox;
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(first);
    layout->addWidget(second);
    first->setChecked(true);
    return group;
}

}  // namespace

TCSearchDialog::TCSearchDialog(QWidget* parent, bool advanced, const QString& caption)
    : QDialog(parent),
      edit_(new THistoryEdit(this)),
      fromStart_(new QRadioButton(vdnTranslateStringW("С начала"))),
      fromCurrent_(new QRadioButton(vdnTranslateStringW("От текущей позиции"))),
      forward_(new QRadioButton(vdnTranslateStringW("Вперед"))),
      backward_(new QRadioButton(vdnTranslateStringW("Назад"))) {
    setObjectName(QStringLiteral("SearchDialog"));
    setWindowTitle(!caption.isEmpty() ? caption
                   : advanced         ? vdnTranslateStringW("Найти запись")
                                      : vdnTranslateStringW("Найти значение"));
    edit_->setObjectName(QStringLiteral("SearchEdit"));
    edit_->RegInfo() = {HKEY::CurrentUser, QStringLiteral("Software\\Verdan\\Search"),
                        QStringLiteral("SearchEdit")};
    edit_->setMaxHistCount(20);
    edit_->setSaveHistory(true);
    edit_->setMinimumWidth(280);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_);
    auto* options = new QHBoxLayout;
    options->addWidget(pairGroup(fromStart_, fromCurrent_));
    options->addWidget(pairGroup(forward_, backward_));
    layout->addLayout(options);
    if (advanced) {
        auto* form = new QFormLayout;
        columns_ = new QComboBox(this);
        form->addRow(columns_);
        matchCase_ = new QCheckBox(vdnTranslateStringW("Учитывать &регистр"), this);
        form->addRow(matchCase_);
        layout->addLayout(form);
    }
    layout->addWidget(dialogButtons(this, vdnTranslateStringW("Принять")));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TCSearchDialog::setFromView(const TCAdvancedListView& view) {
    edit_->setEditText(view.findString());
    if (columns_ != nullptr) {
        columns_->addItem(vdnTranslateStringW("Все колонки"));
        for (int i = 0; i < view.columnCount(); ++i) {
            columns_->addItem(view.headerItem()->text(i));
        }
        columns_->setCurrentIndex(view.searchInColumn() + 1);
        matchCase_->setChecked(!view.findIgnoreCase());
    }
}

bool TCSearchDialog::searchIn(TCAdvancedListView& view) {
    edit_->addCurrentText();
    if (matchCase_ != nullptr) {
        view.setFindIgnoreCase(!matchCase_->isChecked());
    }
    const int column = columns_ != nullptr ? columns_->currentIndex() - 1 : view.searchInColumn();
    return view.SearchTextEx(edit_->currentText(), fromStart_->isChecked(), false,
                             forward_->isChecked(), column);
}

TCSortDialog::TCSortDialog(const TCAdvancedListView& view, QWidget* parent)
    : QDialog(parent),
      columns_(new QComboBox(this)),
      descending_(new QRadioButton(vdnTranslateStringW("По &убыванию"))),
      ascending_(new QRadioButton(vdnTranslateStringW("По &возрастанию"))) {
    setObjectName(QStringLiteral("SortDialog"));
    setWindowTitle(vdnTranslateStringW("Cортировка записей"));
    for (int i = 0; i < view.columnCount(); ++i) {
        columns_->addItem(view.headerItem()->text(i));
    }
    columns_->setCurrentIndex(std::max(view.sortColumn(), 0));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(columns_);
    layout->addWidget(pairGroup(descending_, ascending_));
    // The direction opposite to the current one is offered.
    (view.sortGrown() && view.sortColumn() >= 0 ? descending_ : ascending_)->setChecked(true);
    layout->addWidget(dialogButtons(this, vdnTranslateStringW("&Применить")));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int TCSortDialog::column() const {
    return columns_->currentIndex();
}
bool TCSortDialog::ascending() const {
    return ascending_->isChecked();
}

bool alvSearch(TCAdvancedListView* view, const QString& caption) {
    TCSearchDialog dialog(view, true, caption);
    dialog.setFromView(*view);
    return dialog.exec() == QDialog::Accepted && dialog.searchIn(*view);
}

bool getSearchText(TCAdvancedListView* view, const QString& caption) {
    TCSearchDialog dialog(view, false, caption);
    dialog.setFromView(*view);
    return dialog.exec() == QDialog::Accepted && dialog.searchIn(*view);
}

bool getSortListPars(TCAdvancedListView* view, int& column, bool& ascending) {
    TCSortDialog dialog(*view, view);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    column = dialog.column();
    ascending = dialog.ascending();
    return true;
}
