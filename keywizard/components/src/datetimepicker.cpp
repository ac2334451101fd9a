#include "components/datetimepicker.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>

#include "baselib/timeutil.h"

namespace {

QDateTime fromSeconds(std::time_t time) {
    const TCWinSysTime fields = time_t2systemtime(time);
    return QDateTime(QDate(fields.wYear, fields.wMonth, fields.wDay),
                     QTime(fields.wHour, fields.wMinute, fields.wSecond));
}

std::time_t toSeconds(const QDate& date, const QTime& time) {
    TCWinSysTime fields;
    fields.wYear = static_cast<std::uint16_t>(date.year());
    fields.wMonth = static_cast<std::uint16_t>(date.month());
    fields.wDay = static_cast<std::uint16_t>(date.day());
    fields.wHour = static_cast<std::uint16_t>(time.hour());
    fields.wMinute = static_cast<std::uint16_t>(time.minute());
    fields.wSecond = static_cast<std::uint16_t>(time.second());
    return systemtime2time_t(fields);
}

// Forwards the pickers' key presses to a handler.
class KeyForwarder : public QObject {
  public:
    KeyForwarder(QObject* parent, TCompoundEdit::KeyHandler handler)
        : QObject(parent), handler_(std::move(handler)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        return event->type() == QEvent::KeyPress && handler_ &&
               handler_(static_cast<QKeyEvent*>(event));
    }

  private:
    TCompoundEdit::KeyHandler handler_;
};

void paintBase(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
}

}  // namespace

QString dateTimeTextValue(TDateTimeKind kind, const QDateTime& value) {
    if (kind == TDateTimeKind::dtkDate) {
        const QDate date = value.date();
        if (!date.isValid() || date.year() == 0 || date.month() == 0 || date.day() == 0) {
            return QString();
        }
        return QString::asprintf("%04d%02d%02d000000", date.year(), date.month(), date.day());
    }
    const QTime time = value.time();
    if (time.hour() != 0 || (time.minute() != 0 && time.second() != 0)) {
        return QString::asprintf("%02d%02d%02d", time.hour(), time.minute(), time.second());
    }
    return QString();
}

bool parseDateTimeTextValue(TDateTimeKind kind, const QString& text, QDateTime& value) {
    const QByteArray digits = text.trimmed().toLatin1();
    int a = 0;
    int b = 0;
    int c = 0;
    if (std::sscanf(digits.constData(), kind == TDateTimeKind::dtkDate ? "%4d%2d%2d" : "%2d%2d%2d",
                    &a, &b, &c) != 3) {
        return false;
    }
    if (kind == TDateTimeKind::dtkDate) {
        const QDate date(a, b, c);
        if (!date.isValid()) {
            return false;
        }
        value.setDate(date);
    } else {
        const QTime time(a, b, c);
        if (!time.isValid()) {
            return false;
        }
        value.setTime(time);
    }
    return true;
}

TUXDateTimePicker::TUXDateTimePicker(QWidget* parent)
    : TCompoundEdit(parent, new QDateTimeEdit), picker_(qobject_cast<QDateTimeEdit*>(editor())) {
    picker_->setCalendarPopup(true);
    setKind(TDateTimeKind::dtkDate);
}

void TUXDateTimePicker::setKind(TDateTimeKind kind) {
    kind_ = kind;
    picker_->setDisplayFormat(kind == TDateTimeKind::dtkDate ? QStringLiteral("dd.MM.yyyy")
                                                             : QStringLiteral("HH:mm:ss"));
    picker_->setCalendarPopup(kind == TDateTimeKind::dtkDate);
}

void TUXDateTimePicker::setGrayed(bool grayed) {
    grayed_ = grayed;
    picker_->setReadOnly(grayed);
    picker_->setButtonSymbols(grayed ? QAbstractSpinBox::NoButtons
                                     : QAbstractSpinBox::UpDownArrows);
    QPalette palette = picker_->palette();
    palette.setColor(QPalette::Text,
                     palette.color(grayed ? QPalette::Disabled : QPalette::Active, QPalette::Text));
    picker_->setPalette(palette);
    if (OnGrayed) {
        OnGrayed(this);
    }
}

void TUXDateTimePicker::setTime(std::time_t time) {
    if (autoGrayed_) {
        setGrayed(time == 0);
    }
    if (time == 0) {
        return;
    }
    const QDateTime value = fromSeconds(time);
    if (kind_ == TDateTimeKind::dtkDate) {
        picker_->setDate(value.date());
    } else {
        picker_->setTime(value.time());
    }
}

std::time_t TUXDateTimePicker::time() const {
    const QDateTime value = picker_->dateTime();
    return kind_ == TDateTimeKind::dtkDate ? toSeconds(value.date(), QTime(0, 0))
                                           : toSeconds(QDate(1970, 1, 1), value.time());
}

bool TUXDateTimePicker::setTextValue(const TCString& text) {
    const QString value = QString::fromStdString(text);
    if (autoGrayed_) {
        setGrayed(value.trimmed().isEmpty());
        if (grayed_) {
            return true;
        }
    }
    QDateTime parsed = picker_->dateTime();
    if (!parseDateTimeTextValue(kind_, value, parsed)) {
        return false;
    }
    picker_->setDateTime(parsed);
    return true;
}

TCString TUXDateTimePicker::getTextValue() const {
    if (autoGrayed_ && grayed_) {
        return TCString();
    }
    return dateTimeTextValue(kind_, picker_->dateTime()).toStdString();
}

bool TUXDateTimePicker::isFocusHandle(const QWidget* widget) const {
    return widget == picker_ || (widget != nullptr && picker_->isAncestorOf(widget));
}

void TUXDateTimePicker::setColor(const QColor& colour) {
    paintBase(picker_, colour);
}

void TUXDateTimePicker::enable(bool on) {
    setEnabled(on);
    picker_->setEnabled(on);
}

bool TUXDateTimePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picker_ && event->type() == QEvent::MouseButtonDblClick && autoGrayed_) {
        setGrayed(!grayed_);
        return true;
    }
    return TCompoundEdit::eventFilter(watched, event);
}

namespace {

QWidget* pickerPair(QDateEdit*& date, QTimeEdit*& time) {
    auto* pair = new QWidget;
    auto* layout = new QHBoxLayout(pair);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    date = new QDateEdit(pair);
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    time = new QTimeEdit(pair);
    time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    layout->addWidget(date);
    layout->addWidget(time);
    return pair;
}

}  // namespace

TUXDatetimeEditor::TUXDatetimeEditor(QWidget* parent)
    : TCompoundEdit(parent, pickerPair(date_, time_)) {}

int TUXDatetimeEditor::dateEditWidth() const {
    return date_->width();
}

void TUXDatetimeEditor::setDateEditWidth(int width) {
    date_->setFixedWidth(width);
}

void TUXDatetimeEditor::setTime(std::time_t time) {
    if (time == 0) {
        return;
    }
    const QDateTime value = fromSeconds(time);
    date_->setDate(value.date());
    time_->setTime(value.time());
}

std::time_t TUXDatetimeEditor::time() const {
    return toSeconds(date_->date(), time_->time());
}

bool TUXDatetimeEditor::setTextValue(const TCString& text) {
    const QString value = QString::fromStdString(text).trimmed();
    QDateTime parsed;
    if (value.size() != 14 ||
        !parseDateTimeTextValue(TDateTimeKind::dtkDate, value.left(8), parsed) ||
        !parseDateTimeTextValue(TDateTimeKind::dtkTime, value.mid(8), parsed)) {
        return false;
    }
    date_->setDate(parsed.date());
    time_->setTime(parsed.time());
    return true;
}

TCString TUXDatetimeEditor::getTextValue() const {
    const QDate date = date_->date();
    const QTime time = time_->time();
    return QString::asprintf("%04d%02d%02d%02d%02d%02d", date.year(), date.month(), date.day(),
                             time.hour(), time.minute(), time.second())
        .toStdString();
}

bool TUXDatetimeEditor::isFocusHandle(const QWidget* widget) const {
    return widget == date_ || widget == time_ ||
           (widget != nullptr && (date_->isAncestorOf(widget) || time_->isAncestorOf(widget)));
}

void TUXDatetimeEditor::SetKeyEvent(KeyHandler handler) {
    auto* forwarder = new KeyForwarder(this, std::move(handler));
    date_->installEventFilter(forwarder);
    time_->installEventFilter(forwarder);
}

void TUXDatetimeEditor::setColor(const QColor& colour) {
    paintBase(date_, colour);
    paintBase(time_, colour);
}

void TUXDatetimeEditor::enable(bool on) {
    setEnabled(on);
    date_->setEnabled(on);
    time_->setEnabled(on);
}
