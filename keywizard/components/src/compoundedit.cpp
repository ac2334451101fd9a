#include "components/compoundedit.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "components/fieldcheck.h"

namespace {

constexpr int kDropDownLinePadding = 6;

}  // namespace

TCompoundEdit::TCompoundEdit(QWidget* parent, QWidget* editor)
    : QWidget(parent), editor_(editor != nullptr ? editor : new QLineEdit) {
    lineEdit_ = qobject_cast<QLineEdit*>(editor_);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(editor_);
    editor_->installEventFilter(this);
    setFocusProxy(editor_);
    setSizePolicy(editor_->sizePolicy());
}

void TCompoundEdit::placeDropDown(QFrame& list, int lines, int width) const {
    const int lineHeight = list.fontMetrics().height() + kDropDownLinePadding;
    list.setFixedSize(width, lines * lineHeight + 2 * list.frameWidth());
    list.move(lineEdit_->mapToGlobal(QPoint(0, lineEdit_->height())));
}

bool TCompoundEdit::UpdateEditRect(QRect&) {
    return false;
}

bool TCompoundEdit::isFocusHandle(const QWidget* widget) const {
    return widget == editor_;
}

void TCompoundEdit::SetKeyEvent(KeyHandler handler) {
    keyHandler_ = std::move(handler);
}

bool TCompoundEdit::setTextValue(const TCString& text) {
    return setUCTextValue(QString::fromStdString(text));
}

TCString TCompoundEdit::getTextValue() const {
    return getUCTextValue().toStdString();
}

bool TCompoundEdit::setUCTextValue(const QString& text) {
    if (lineEdit_ != nullptr) {
        lineEdit_->setText(text);
    }
    return true;
}

QString TCompoundEdit::getUCTextValue() const {
    return lineEdit_ != nullptr ? lineEdit_->text().trimmed() : QString();
}

QColor TCompoundEdit::getColor() const {
    return editor_->palette().color(QPalette::Base);
}

void TCompoundEdit::setColor(const QColor& colour) {
    QPalette palette = editor_->palette();
    palette.setColor(QPalette::Base, colour);
    editor_->setPalette(palette);
}

void TCompoundEdit::enable(bool on) {
    setEnabled(on);
}

bool TCompoundEdit::isFilled(bool report, const QString& fieldName) {
    return checkFieldFilled(this, !QString::fromStdString(getTextValue()).trimmed().isEmpty(),
                            report, fieldName);
}

void TCompoundEdit::attachButton(QToolButton* button, int width) {
    button_ = button;
    buttonWidth_ = width;
    button_->setParent(editor_);
    button_->setCursor(Qt::ArrowCursor);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setAutoRaise(true);
    placeButton();
}

void TCompoundEdit::placeButton() {
    if (button_ == nullptr || lineEdit_ == nullptr) {
        return;
    }
    QRect rect = lineEdit_->rect();
    if (UpdateEditRect(rect)) {
        lineEdit_->setTextMargins(0, 0, lineEdit_->width() - rect.right(), 0);
    }
    button_->setGeometry(lineEdit_->width() - buttonWidth_ - 1, 1, buttonWidth_,
                         lineEdit_->height() - 2);
}

void TCompoundEdit::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeButton();
}

bool TCompoundEdit::editorKeyPress(QKeyEvent* event) {
    return keyHandler_ && keyHandler_(event);
}

bool TCompoundEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_) {
        if (event->type() == QEvent::KeyPress && editorKeyPress(static_cast<QKeyEvent*>(event))) {
            return true;
        }
        if (event->type() == QEvent::Resize) {
            placeButton();
        }
    }
    return QWidget::eventFilter(watched, event);
}
