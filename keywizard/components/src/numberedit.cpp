#include "components/numberedit.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "components/fieldcheck.h"
#include "framework/messageview.h"
#include "framework/translate.h"

bool numberEditAccepts(QChar ch, bool allowHex, bool isUnsigned) {
    if (ch.isDigit() || ch == QLatin1Char('\b')) {
        return true;
    }
    if (ch == QLatin1Char('+') || ch == QLatin1Char('-')) {
        return !isUnsigned;
    }
    const QChar upper = ch.toUpper();
    return allowHex && upper >= QLatin1Char('A') && upper <= QLatin1Char('F');
}

TCNumberEdit::TCNumberEdit(QWidget* parent) : TCompoundEdit(parent) {
    lineEdit()->setAlignment(Qt::AlignRight);
    lineEdit()->setText(QStringLiteral("0"));
}

QString TCNumberEdit::format(qlonglong value) const {
    if (allowHex_) {
        return QString::number(static_cast<qulonglong>(value), 16).toUpper();
    }
    return isUnsigned_ ? QString::number(static_cast<qulonglong>(value)) : QString::number(value);
}

bool TCNumberEdit::parse(const QString& text, qlonglong& value) const {
    bool ok = false;
    const QString trimmed = text.trimmed();
    if (isUnsigned_ || allowHex_) {
        if (isUnsigned_ &&
            (trimmed.startsWith(QLatin1Char('-')) || trimmed.startsWith(QLatin1Char('+')))) {
            return false;
        }
        value = static_cast<qlonglong>(trimmed.toULongLong(&ok, allowHex_ ? 16 : 10));
        if (!ok && allowHex_ && !isUnsigned_) {
            value = trimmed.toLongLong(&ok, 16);
        }
    } else {
        value = trimmed.toLongLong(&ok, 10);
    }
    return ok;
}

qlonglong TCNumberEdit::value() const {
    qlonglong result = 0;
    return parse(lineEdit()->text(), result) ? result : Default;
}

void TCNumberEdit::setValue(qlonglong value) {
    if (useBounds_) {
        value = isUnsigned_
                    ? static_cast<qlonglong>(std::clamp(
                          static_cast<qulonglong>(value), static_cast<qulonglong>(minValue_),
                          static_cast<qulonglong>(std::max<qulonglong>(minValue_, maxValue_))))
                    : std::clamp(value, minValue_, std::max(minValue_, maxValue_));
    }
    lineEdit()->setText(format(value));
}

void TCNumberEdit::setAllowHex(bool on) {
    const qlonglong current = value();
    allowHex_ = on;
    setValue(current);
}

void TCNumberEdit::setIsUnsigned(bool on) {
    const qlonglong current = value();
    isUnsigned_ = on;
    setValue(current);
}

bool TCNumberEdit::validate() {
    qlonglong current = 0;
    const bool parsed = parse(lineEdit()->text(), current);
    const bool inside =
        parsed &&
        (!useBounds_ ||
         (isUnsigned_ ? static_cast<qulonglong>(current) >= static_cast<qulonglong>(minValue_) &&
                            static_cast<qulonglong>(current) <= static_cast<qulonglong>(maxValue_)
                      : current >= minValue_ && current <= maxValue_));
    if (inside) {
        return true;
    }
    bringTabPagesForward(this);
    QString message = vdnTranslateStringW("Значение поля должно лежать между %Ld и %Ld!");
    for (qlonglong bound : {minValue_, maxValue_}) {
        const qsizetype at = message.indexOf(QStringLiteral("%Ld"));
        if (at >= 0) {
            message.replace(at, 3, QString::number(bound));
        }
    }
    MessageView(message, mkError, msgButton(MsgButton::Ok));
    setFocus();
    return false;
}

bool TCNumberEdit::setTextValue(const TCString& text) {
    qlonglong parsed = 0;
    if (!parse(QString::fromStdString(text), parsed)) {
        return false;
    }
    lineEdit()->setText(QString::fromStdString(text).trimmed());
    return true;
}

TCString TCNumberEdit::getTextValue() const {
    return lineEdit()->text().toStdString();
}

bool TCNumberEdit::editorKeyPress(QKeyEvent* event) {
    if (TCompoundEdit::editorKeyPress(event)) {
        return true;
    }
    const QString text = event->text();
    if (text.isEmpty() || (event->modifiers() & Qt::ControlModifier) || !text.at(0).isPrint()) {
        return false;
    }
    return !numberEditAccepts(text.at(0), allowHex_, isUnsigned_);
}
