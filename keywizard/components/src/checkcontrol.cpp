#include "components/checkcontrol.h"

#include <QCheckBox>
#include <QHBoxLayout>

TCCheckControl::TCCheckControl(QWidget* parent, TCXEditType type)
    : QFrame(parent), layout_(new QHBoxLayout(this)), check_(new QCheckBox), type_(type) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->addWidget(check_);
    connect(check_, &QCheckBox::clicked, this, [this] {
        updateEditorState();
        if (OnChkClick) {
            OnChkClick(this, Flag);
        }
    });
    setType(type);
}

QString TCCheckControl::caption() const {
    return check_->text();
}

void TCCheckControl::setCaption(const QString& caption) {
    check_->setText(caption);
}

int TCCheckControl::labelWidth() const {
    return check_->minimumWidth();
}

void TCCheckControl::setLabelWidth(int width) {
    if (width > 0) {
        check_->setFixedWidth(width);
    } else {
        check_->setMinimumWidth(0);
        check_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

bool TCCheckControl::checked() const {
    return check_->isChecked();
}

void TCCheckControl::setChecked(bool checked) {
    check_->setChecked(checked);
    updateEditorState();
}

void TCCheckControl::setType(TCXEditType type) {
    const QString kept = editor_ != nullptr ? text() : QString();
    delete editor_;
    type_ = type;
    editor_ = createEntryEditor(type, this);
    layout_->addWidget(editor_, 1);
    if (!kept.isEmpty()) {
        setText(kept);
    }
    updateEditorState();
}

QString TCCheckControl::text() const {
    return QString::fromStdString(editor_->getTextValue());
}

bool TCCheckControl::setText(const QString& text) {
    return editor_->setTextValue(text.toStdString());
}

void TCCheckControl::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    check_->setEnabled(!readOnly);
    updateEditorState();
}

void TCCheckControl::updateEditorState() {
    setEditorReadOnly(*editor_, readOnly_ || !check_->isChecked());
}

bool TCCheckControl::isFilled(bool report) const {
    return !MustBeFilled || !check_->isChecked() || editor_->isFilled(report, caption());
}
