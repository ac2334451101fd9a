#include "dialogs/secretfield.h"

#include <QLineEdit>

#include "dialogs/wipe.h"

TCString secretText(const QLineEdit* field) {
    QString text = field->text();
    QByteArray utf8 = text.toUtf8();
    TCString result(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    wipeBytes(utf8.data(), static_cast<std::size_t>(utf8.size()));
    wipeQString(text);
    return result;
}

void wipeQString(QString& text) {
    text.fill(QChar(u'\0'));
    text.clear();
}

void wipeField(QLineEdit* field) {
    QString blank(field->text().size(), QChar(u' '));
    field->setText(blank);
    field->clear();
    field->setModified(false);
}
