#include "components/simpleeditors.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QUrl>

namespace {

constexpr int kBrowseButtonWidth = 20;

const QRegularExpression& oidPattern() {
    static const QRegularExpression pattern(QStringLiteral("^[0-2](\\.(0|[1-9][0-9]*))+$"));
    return pattern;
}

}  // namespace

TCFileNameEdit::TCFileNameEdit(QWidget* parent) : TCompoundEdit(parent) {
    auto* browseButton = new QToolButton;
    browseButton->setText(QStringLiteral("…"));
    attachButton(browseButton, kBrowseButtonWidth);
    connect(browseButton, &QToolButton::clicked, this, &TCFileNameEdit::browse);
}

bool TCFileNameEdit::UpdateEditRect(QRect& rect) {
    rect.setRight(rect.width() - kBrowseButtonWidth - 1);
    return true;
}

void TCFileNameEdit::browse() {
    QFileDialog dialog(this, DlgTitle, lineEdit()->text(), DlgFilter);
    dialog.setDefaultSuffix(DlgDefExt);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        lineEdit()->setText(dialog.selectedFiles().first());
    }
}

bool isObjectIdentifierText(const QString& text) {
    return oidPattern().match(text).hasMatch();
}

TCOIDEdit::TCOIDEdit(QWidget* parent) : TCompoundEdit(parent) {
    lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), lineEdit()));
}

bool TCOIDEdit::setTextValue(const TCString& text) {
    const QString value = QString::fromStdString(text).trimmed();
    if (!value.isEmpty() && !isObjectIdentifierText(value)) {
        return false;
    }
    lineEdit()->setText(value);
    return true;
}

TUrlLabel::TUrlLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    setCursor(Qt::PointingHandCursor);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    QPalette linkPalette = palette();
    linkPalette.setColor(QPalette::WindowText, linkPalette.color(QPalette::Link));
    setPalette(linkPalette);
}

void TUrlLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        QDesktopServices::openUrl(QUrl(url()));
        QPalette visited = palette();
        visited.setColor(QPalette::WindowText, visited.color(QPalette::LinkVisited));
        setPalette(visited);
    }
    QLabel::mouseReleaseEvent(event);
}
