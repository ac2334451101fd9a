// Flags boxes for a yes/no value and for a named flag descriptor of the core library.
#pragma once

#include "components/flagsbox.h"

class TCBoolBox : public TCFlagsBox {
    Q_OBJECT
  public:
    // Single selection of "Нет" (0, checked) and "Да" (1).
    explicit TCBoolBox(QWidget* parent = nullptr);

    // "да", "yes", "true", "1", "так" check "Да"; "нет", "no", "false", "0", "ні" check "Нет".
    bool setTextValue(const TCString& text) override;
    // "TRUE" or "FALSE".
    TCString getTextValue() const override;
};

// Filled from the core library's registered kind-flag bits: one item per described bit.
class TCDescriptedFlagsBox : public TCFlagsBox {
    Q_OBJECT
  public:
    explicit TCDescriptedFlagsBox(QWidget* parent = nullptr);

    // With ConvertValue the text value is the bits' descriptions, else the mask in hexadecimal.
    bool ConvertValue = false;
    void fillFromDescriptors();

    bool setTextValue(const TCString& text) override;
    TCString getTextValue() const override;
};
