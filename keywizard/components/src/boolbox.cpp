#include "components/boolbox.h"

#include <QLocale>

#include "framework/translate.h"
#include "pkicore/flagdescriptors.h"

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

TCString TCBoolBox::getTextValue() const {
    return checked() != 0 ? "TRUE" : "FALSE";
}

TCDescriptedFlagsBox::TCDescriptedFlagsBox(QWidget* parent) : TCFlagsBox(parent) {
    setReadOnly(true);
    fillFromDescriptors();
}

void TCDescriptedFlagsBox::fillFromDescriptors() {
    clearItems();
    for (int bit = 0; bit < 32; ++bit) {
        const std::uint32_t mask = 1u << bit;
        const TCString description = getFlagBitDescription(mask);
        if (!description.empty()) {
            AddItem(QString::fromStdString(description), mask);
        }
    }
}

bool TCDescriptedFlagsBox::setTextValue(const TCString& text) {
    if (ConvertValue) {
        model().setText(
            QString::fromStdString(text).replace(QStringLiteral(", "), QStringLiteral(",")));
        setChecked(checked());
        return true;
    }
    bool ok = false;
    const qulonglong mask = QString::fromStdString(text).trimmed().toULongLong(&ok, 0);
    if (ok) {
        setChecked(mask);
    }
    return ok;
}

TCString TCDescriptedFlagsBox::getTextValue() const {
    if (ConvertValue) {
        return describeFlagBits(static_cast<std::uint32_t>(checked()));
    }
    return QString::asprintf("0x%llX", checked()).toStdString();
}
