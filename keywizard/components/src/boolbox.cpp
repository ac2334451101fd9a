#include "components/boolbox.h"

#include <QLocale>

#include "framework/translate.h"

TCBoolBox::TCBoolBox(QWidget* parent) : TCFlagsBox(parent) {
    setListType(TCCheckListType::clsSingleSelection);
    AddItem(vdnTranslateStringW("Нет"), 0);
    AddItem(vdnTranslateStringW("Да"), 1);
    setHideListOnSelect(true);
    setReadOnly(true);
    setChecked(0);
}

bool TCBoolBox::setTextValue(const TCString& text) {
    const QString value = QLocale().toLower(QString::fromStdString(text).trimmed());
    static const QStringList yes = {QStringLiteral("да"), QStringLiteral("yes"),
                                    QStringLiteral("true"), QStringLiteral("1"),
                                    QStringLiteral("так")};
    static const QStringList no = {QStringLiteral("нет"), QStringLiteral("no"),
                                   QStringLiteral("false"), QStringLiteral("0"),
                                   QStringLiteral("ні")};
    if (yes.contains(value)) {
        setChecked(1);
    } else if (no.contains(value)) {
        setChecked(0);
    } else {
        return false;
    }
    return true;
}

TCString TCBoolBox::getTextValue() const { return checked() != 0 ? "TRUE" : "FALSE"; }
