// A 64-bit integer edit, decimal or hexadecimal, with optional bounds.
#pragma once

#include "components/compoundedit.h"

// Whether the edit takes a typed character.
bool numberEditAccepts(QChar ch, bool allowHex, bool isUnsigned);

class TCNumberEdit : public TCompoundEdit {
    Q_OBJECT
    Q_PROPERTY(qlonglong Value READ value WRITE setValue)
    Q_PROPERTY(qlonglong MinValue READ minValue WRITE setMinValue)
    Q_PROPERTY(qlonglong MaxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(bool AllowHex READ allowHex WRITE setAllowHex)
    Q_PROPERTY(bool UseBounds READ useBounds WRITE setUseBounds)
    Q_PROPERTY(bool IsUnsigned READ isUnsigned WRITE setIsUnsigned)
  public:
    explicit TCNumberEdit(QWidget* parent = nullptr);

    qlonglong value() const;
    // Clamped to the bounds when UseBounds is set.
    void setValue(qlonglong value);
    qlonglong minValue() const { return minValue_; }
    void setMinValue(qlonglong value) { minValue_ = value; }
    qlonglong maxValue() const { return maxValue_; }
    void setMaxValue(qlonglong value) { maxValue_ = value; }
    bool allowHex() const { return allowHex_; }
    void setAllowHex(bool on);
    bool useBounds() const { return useBounds_; }
    void setUseBounds(bool on) { useBounds_ = on; }
    bool isUnsigned() const { return isUnsigned_; }
    void setIsUnsigned(bool on);
    bool AllowConversion = true;
    qlonglong Default = 0;
    void SetDefaultValue() { setValue(Default); }

    // Parses the edit's text; false when it is not a number of this edit.
    bool parse(const QString& text, qlonglong& value) const;
    // Within the bounds; otherwise the error box, the tab page forward and the focus.
    bool validate();

    bool setTextValue(const TCString& text) override;
    TCString getTextValue() const override;

  protected:
    bool editorKeyPress(QKeyEvent* event) override;

  private:
    QString format(qlonglong value) const;

    qlonglong minValue_ = 0;
    qlonglong maxValue_ = 0;
    bool allowHex_ = false;
    bool useBounds_ = false;
    bool isUnsigned_ = false;
};
