// Date and time editors for a time in seconds since 1970, with a grayed state for no value.
#pragma once

#include <QDateTimeEdit>
#include <ctime>

#include "components/compoundedit.h"

enum class TDateTimeKind { dtkDate, dtkTime };

// The text forms of a picker's value: "%04d%02d%02d000000" for a date (empty when a part is 0);
// "%02d%02d%02d" for a time (empty for 00:00:00 and for the hour 0 with a minute or second 0).
QString dateTimeTextValue(TDateTimeKind kind, const QDateTime& value);
// The picker's date or time from its text form; false when the text is not one.
bool parseDateTimeTextValue(TDateTimeKind kind, const QString& text, QDateTime& value);

class TUXDateTimePicker : public TCompoundEdit {
    Q_OBJECT
  public:
    explicit TUXDateTimePicker(QWidget* parent = nullptr);

    TDateTimeKind kind() const { return kind_; }
    void setKind(TDateTimeKind kind);
    bool autoGrayed() const { return autoGrayed_; }
    void setAutoGrayed(bool on) { autoGrayed_ = on; }
    bool grayed() const { return grayed_; }
    void setGrayed(bool grayed);
    QDateTimeEdit* DTPicker() const { return picker_; }
    std::function<void(TUXDateTimePicker*)> OnGrayed;

    // Seconds since 1970; 0 leaves the picker as it is (and grays it with AutoGrayed).
    void setTime(std::time_t time);
    std::time_t time() const;

    bool setTextValue(const TCString& text) override;
    TCString getTextValue() const override;
    bool isFocusHandle(const QWidget* widget) const override;
    void setColor(const QColor& colour) override;
    void enable(bool on) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QDateTimeEdit* picker_;
    TDateTimeKind kind_ = TDateTimeKind::dtkDate;
    bool autoGrayed_ = false;
    bool grayed_ = false;
};

class TUXDatetimeEditor : public TCompoundEdit {
    Q_OBJECT
    Q_PROPERTY(int DateEditWidth READ dateEditWidth WRITE setDateEditWidth)
  public:
    explicit TUXDatetimeEditor(QWidget* parent = nullptr);

    int dateEditWidth() const;
    void setDateEditWidth(int width);
    // Seconds since 1970; 0 leaves the pickers as they are.
    void setTime(std::time_t time);
    std::time_t time() const;
    QDateEdit* datePicker() const { return date_; }
    QTimeEdit* timePicker() const { return time_; }

    bool setTextValue(const TCString& text) override;
    TCString getTextValue() const override;
    bool isFocusHandle(const QWidget* widget) const override;
    void SetKeyEvent(KeyHandler handler) override;
    void setColor(const QColor& colour) override;
    void enable(bool on) override;

  private:
    QDateEdit* date_;
    QTimeEdit* time_;
};
