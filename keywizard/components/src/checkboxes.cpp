#include "components/checkboxes.h"

#include <QCheckBox>
#include <QVBoxLayout>

TCheckBoxes::TCheckBoxes(QWidget* parent) : QGroupBox(parent) {
    new QVBoxLayout(this);
}

void TCheckBoxes::setItems(const QStringList& items) {
    items_ = items;
    qDeleteAll(boxes_);
    boxes_.clear();
    createBoxes();
}

void TCheckBoxes::createBoxes() {
    if (boxes_.size() == items_.size()) {
        return;
    }
    for (int i = 0; i < items_.size(); ++i) {
        auto* box = new QCheckBox(items_[i], this);
        layout()->addWidget(box);
        connect(box, &QCheckBox::clicked, this, [this, box, i] {
            emit clicked();
            if (OnChekBoxClick) {
                OnChekBoxClick(box, 1u << (i + bitsOffset_));
            }
        });
        boxes_.append(box);
    }
    if (AjustHeight) {
        adjustSize();
    }
}

uint TCheckBoxes::checked() const {
    uint mask = 0;
    for (int i = 0; i < boxes_.size(); ++i) {
        if (boxes_[i]->isChecked()) {
            mask |= 1u << (i + bitsOffset_);
        }
    }
    return mask;
}

void TCheckBoxes::setChecked(uint mask) {
    createBoxes();
    for (int i = 0; i < boxes_.size(); ++i) {
        boxes_[i]->setChecked((mask & (1u << (i + bitsOffset_))) != 0);
    }
}
