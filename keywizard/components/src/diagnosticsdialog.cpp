#include "components/diagnosticsdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "baselib/logging.h"
#include "components/flagsbox.h"
#include "framework/translate.h"

TCDiagnosticsDialog::TCDiagnosticsDialog(QWidget* parent, unsigned mask, unsigned flags)
    : QDialog(parent),
      mask_(new TCFlagsBox(this)),
      toScreen_(new QCheckBox(vdnTranslateStringW("На экран "), this)),
      toLogFile_(new QCheckBox(vdnTranslateStringW("В файл журнала"), this)) {
    setObjectName(QStringLiteral("DiagnosticsDialog"));
    setWindowTitle(vdnTranslateStringW("Параметры вывода отладочной информации"));
    mask_->setReadOnly(true);
    mask_->setRowsVisible(8);
    for (const TDbgMaskDescriptor& bit : getDbgMaskDesctiptors()) {
        mask_->AddItem(vdnTranslateStringW(bit.caption.c_str()), bit.mask);
    }
    mask_->setChecked(mask);
    mask_->setMinimumWidth(320);
    toScreen_->setChecked(flags & 1u);
    toLogFile_->setChecked(flags & 2u);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(vdnTranslateStringW("Применить"), QDialogButtonBox::AcceptRole)
        ->setDefault(true);
    buttons->addButton(vdnTranslateStringW("Отменить"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mask_);
    layout->addWidget(toScreen_);
    layout->addWidget(toLogFile_);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

unsigned TCDiagnosticsDialog::mask() const {
    return static_cast<unsigned>(mask_->checked());
}

unsigned TCDiagnosticsDialog::flags() const {
    return (toScreen_->isChecked() ? 1u : 0u) | (toLogFile_->isChecked() ? 2u : 0u);
}

bool runDiagnosticsDialog(QWidget* parent, unsigned& mask, unsigned& flags) {
    TCDiagnosticsDialog dialog(parent, mask, flags);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    mask = dialog.mask();
    flags = dialog.flags();
    return true;
}
