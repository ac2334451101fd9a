/*
 * Converts between time_t, the broken-down TCWinSysTime and text, and supplies the current time.
 * Functions that need the present moment go through currentTimePoint(), so one replaceable source
 * drives them all. TCWinSysTime holds local time: fromTime() fills it from a time_t and toTime()
 * turns it back, while the zoned text form carries its own offset. Parsing runs through small
 * readers that share a position in the text, then checks the ranges, converts to UTC and finally
 * to local fields.
 */
#include "baselib/timeutil.h"

#include <atomic>
#include <cstdio>

#include "baselib/files.h"

namespace {

// Null means the system clock. It is atomic because it may be replaced while other threads read
// the time.
std::atomic<TCTimeSource> timeSource{nullptr};

std::tm localCalendar(std::time_t time) {
    std::tm calendar{};
    // Fills the caller's buffer; plain localtime shares one static buffer between threads.
    localtime_r(&time, &calendar);
    return calendar;
}

TCString formatCalendar(const std::tm& calendar, bool withTime) {
    char text[64];
    if (withTime) {
        // std::tm counts months from 0 and years from 1900, so both are shifted back for the
        // dd.mm.yyyy text.
        std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", calendar.tm_mday,
                      calendar.tm_mon + 1, calendar.tm_year + 1900, calendar.tm_hour,
                      calendar.tm_min, calendar.tm_sec);
    } else {
        std::snprintf(text, sizeof text, "%02d.%02d.%04d", calendar.tm_mday, calendar.tm_mon + 1,
                      calendar.tm_year + 1900);
    }
    return text;
}

// Only copies and shifts the fields, without checking them. Month 1 becomes tm_mon 0 and year 2024
// becomes tm_year 124.
std::tm toCalendar(const TCWinSysTime& time) {
    std::tm calendar{};
    calendar.tm_year = time.wYear - 1900;
    calendar.tm_mon = time.wMonth - 1;
    calendar.tm_mday = time.wDay;
    calendar.tm_hour = time.wHour;
    calendar.tm_min = time.wMinute;
    calendar.tm_sec = time.wSecond;
    calendar.tm_wday = time.wDayOfWeek;
    // A negative value lets mktime work out whether summer time applies on that date.
    calendar.tm_isdst = -1;
    return calendar;
}

// The month must be 1 to 12, as it indexes the table. By the Gregorian rule 2000 is a leap year
// and 1900 is not.
int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// The date and clock fields in their ranges, for any year.
bool fieldsInRange(const TCWinSysTime& time) {
    // The month is tested before daysInMonth() is called, and the short-circuit keeps a bad month
    // from indexing outside its table.
    return time.wMonth >= 1 && time.wMonth <= 12 && time.wDay >= 1 &&
           time.wDay <= daysInMonth(time.wYear, time.wMonth) && time.wHour < 24 &&
           time.wMinute < 60 && time.wSecond < 60 && time.wMilliseconds < 1000;
}

// Reads exactly `count` digits at text[pos] into value.
bool readDigits(std::string_view text, std::size_t& pos, std::size_t count, int& value) {
    if (pos + count > text.size()) {
        return false;
    }
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    // The position moves only on success, though value may already hold the digits read before a
    // failure.
    pos += count;
    return true;
}

// Steps over c if it is next and otherwise leaves pos alone, so callers can try alternatives or
// optional parts.
bool expect(std::string_view text, std::size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// "+hh:mm", "-hh:mm" or "Z" at pos; the offset east of UTC in seconds.
bool readZone(std::string_view text, std::size_t& pos, long& offsetSeconds) {
    if (expect(text, pos, 'Z') || expect(text, pos, 'z')) {
        offsetSeconds = 0;
        return true;
    }
    const bool east = expect(text, pos, '+');
    if (!east && !expect(text, pos, '-')) {
        return false;
    }
    int hours = 0;
    int minutes = 0;
    if (!readDigits(text, pos, 2, hours) || !expect(text, pos, ':') ||
        !readDigits(text, pos, 2, minutes) || hours > 23 || minutes > 59) {
        return false;
    }
    // The sign applies to hours and minutes together: "+03:30" gives 12600 and "-05:30" gives
    // -19800.
    offsetSeconds = (east ? 1 : -1) * (hours * 3600L + minutes * 60L);
    return true;
}

}  // namespace

TCTimeSource setTimeSource(TCTimeSource source) {
    // Returns the previous source, so a caller can put it back later.
    return timeSource.exchange(source);
}

std::chrono::system_clock::time_point currentTimePoint() {
    // Loaded once, so the pointer tested is the pointer called even if another thread replaces the
    // source in between.
    const TCTimeSource source = timeSource.load();
    return source != nullptr ? source() : std::chrono::system_clock::now();
}

std::uint32_t u_time() {
    // Whole seconds since 1970; 32 unsigned bits last until 2106.
    return static_cast<std::uint32_t>(std::chrono::system_clock::to_time_t(currentTimePoint()));
}

// Local midnight of the current day, as seconds since 1970.
std::uint32_t today() {
    std::tm calendar = localCalendar(static_cast<std::time_t>(u_time()));
    calendar.tm_hour = 0;
    calendar.tm_min = 0;
    calendar.tm_sec = 0;
    // Summer time may have begun or ended since midnight, so the present flag is dropped and
    // mktime decides again.
    calendar.tm_isdst = -1;
    return static_cast<std::uint32_t>(std::mktime(&calendar));
}

TCString currentTime() {
    const TCWinSysTime now = TCWinSysTime::now();
    char millis[8];
    // Padded to three digits, so 7 ms is appended as ".007".
    std::snprintf(millis, sizeof millis, ".%03u", static_cast<unsigned>(now.wMilliseconds));
    return now.toTextDateTime() + millis;
}

TCString dateStr(std::time_t time, bool withTime) {
    return formatCalendar(localCalendar(time), withTime);
}

TCString dateTimeStr(std::time_t time, bool withTime) {
    return dateStr(time, withTime);
}

TCString utime2str(std::uint32_t time) {
    // Zero stands for no time and gives an empty text instead of a date in 1970.
    return time == 0 ? TCString() : dateStr(static_cast<std::time_t>(time), true);
}

TCString udate2str(std::uint32_t time) {
    return time == 0 ? TCString() : dateStr(static_cast<std::time_t>(time), false);
}

TCWinSysTime TCWinSysTime::now() {
    const auto point = currentTimePoint();
    // The remainder takes the sign of the count, so it is negative before 1970; adding 1000 then
    // turns -250 into 750 and keeps the field within 0 to 999.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(point.time_since_epoch()).count() %
        1000;
    return fromTime(std::chrono::system_clock::to_time_t(point),
                    static_cast<std::uint16_t>(millis < 0 ? millis + 1000 : millis));
}

// The fields are in the local time zone. The milliseconds are stored as given, since time_t has
// whole seconds only.
TCWinSysTime TCWinSysTime::fromTime(std::time_t time, std::uint16_t milliseconds) {
    const std::tm calendar = localCalendar(time);
    TCWinSysTime result;
    result.wYear = static_cast<std::uint16_t>(calendar.tm_year + 1900);
    result.wMonth = static_cast<std::uint16_t>(calendar.tm_mon + 1);
    result.wDayOfWeek = static_cast<std::uint16_t>(calendar.tm_wday);
    result.wDay = static_cast<std::uint16_t>(calendar.tm_mday);
    result.wHour = static_cast<std::uint16_t>(calendar.tm_hour);
    result.wMinute = static_cast<std::uint16_t>(calendar.tm_min);
    result.wSecond = static_cast<std::uint16_t>(calendar.tm_sec);
    result.wMilliseconds = milliseconds;
    return result;
}

bool TCWinSysTime::isValid() const {
    // The year limit is kept out of fieldsInRange(), because fromTextDateTimeZ() must accept an
    // earlier written year.
    return wYear >= 1900 && fieldsInRange(*this);
}

// Reads the fields as local time and drops the milliseconds. Invalid fields give -1, which is also
// the value of the last second before 1970 UTC, so use isValid() to tell them apart.
std::time_t TCWinSysTime::toTime() const {
    if (!isValid()) {
        return -1;
    }
    std::tm calendar = toCalendar(*this);
    return std::mktime(&calendar);
}

TCString TCWinSysTime::toTextDate() const {
    // Prints the fields as they stand, without a validity check or a zone conversion.
    return formatCalendar(toCalendar(*this), false);
}

TCString TCWinSysTime::toTextDateTime() const {
    return formatCalendar(toCalendar(*this), true);
}

TCString TCWinSysTime::toTextDateTimeZ(bool utc, bool withMilliseconds) const {
    // Going through time_t lets the system supply both the UTC fields and the local offset for
    // that date. The fields should pass isValid() first, because toTime() otherwise gives -1 and
    // that moment is printed.
    const std::time_t time = toTime();
    std::tm calendar{};
    if (utc) {
        gmtime_r(&time, &calendar);
    } else {
        localtime_r(&time, &calendar);
    }
    char text[48];
    int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d",
                               calendar.tm_year + 1900, calendar.tm_mon + 1, calendar.tm_mday,
                               calendar.tm_hour, calendar.tm_min, calendar.tm_sec);
    if (withMilliseconds) {
        // length marks where the next part goes. The milliseconds come from the object itself, as
        // the time_t has lost them.
        length += std::snprintf(text + length, sizeof text - length, ".%03u",
                                static_cast<unsigned>(wMilliseconds));
    }
    if (utc) {
        std::snprintf(text + length, sizeof text - length, "Z");
    } else {
        const long offset = calendar.tm_gmtoff;
        // The sign is written separately and the division uses the magnitude, so the minutes
        // cannot become negative. An offset of 12600 gives 3 and 210 % 60 = 30, printed as
        // "+03:30".
        const long magnitude = offset < 0 ? -offset : offset;
        std::snprintf(text + length, sizeof text - length, "%c%02ld:%02ld", offset < 0 ? '-' : '+',
                      magnitude / 3600, magnitude / 60 % 60);
    }
    return text;
}

// Parses text such as "2024-01-31T12:00:00.250+03:00" and stores the same moment in local time.
// The zone is required. On failure out keeps its old value.
bool TCWinSysTime::fromTextDateTimeZ(std::string_view text, TCWinSysTime& out) {
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
    if (!readDigits(text, pos, 4, year) || !expect(text, pos, '-') ||
        !readDigits(text, pos, 2, month) || !expect(text, pos, '-') ||
        !readDigits(text, pos, 2, day) || !expect(text, pos, 'T') ||
        !readDigits(text, pos, 2, hour) || !expect(text, pos, ':') ||
        !readDigits(text, pos, 2, minute) || !expect(text, pos, ':') ||
        !readDigits(text, pos, 2, second)) {
        return false;
    }
    // The fraction is optional, but after a dot exactly three digits are needed, so ".5" is
    // rejected.
    if (expect(text, pos, '.') && !readDigits(text, pos, 3, millis)) {
        return false;
    }
    long offset = 0;
    // The zone must end the text; trailing characters make the parse fail.
    if (!readZone(text, pos, offset) || pos != text.size()) {
        return false;
    }
    TCWinSysTime asWritten;
    asWritten.wYear = static_cast<std::uint16_t>(year);
    asWritten.wMonth = static_cast<std::uint16_t>(month);
    asWritten.wDay = static_cast<std::uint16_t>(day);
    asWritten.wHour = static_cast<std::uint16_t>(hour);
    asWritten.wMinute = static_cast<std::uint16_t>(minute);
    asWritten.wSecond = static_cast<std::uint16_t>(second);
    asWritten.wMilliseconds = static_cast<std::uint16_t>(millis);
    // The written year may lie before 1900 (the UTC form of early local times); the moment may not.
    if (!fieldsInRange(asWritten)) {
        return false;
    }
    std::tm calendar = toCalendar(asWritten);
    calendar.tm_isdst = 0;
    // timegm reads the fields as if they were UTC, and subtracting the eastward offset gives the
    // true moment: 12:00 at +03:00 becomes 09:00 UTC. mktime would apply the local zone here.
    const std::time_t utcTime = timegm(&calendar) - offset;
    const TCWinSysTime local = fromTime(utcTime, asWritten.wMilliseconds);
    // Locally it must fall in the years the calendar form and the four-digit text hold.
    if (!local.isValid() || local.wYear > 9999) {
        return false;
    }
    out = local;
    return true;
}

std::time_t systemtime2time_t(const TCWinSysTime& time) {
    return time.toTime();
}

TCWinSysTime time_t2systemtime(std::time_t time) {
    return TCWinSysTime::fromTime(time);
}

// Builds a name from the prefix and the current local time: "log" and "txt" give a name like
// "log_20240131_235900.txt". The stamp has a resolution of one second, so two calls within the
// same second give the same name.
TCString fileNameFromDate(std::string_view ext, std::string_view folder, std::string_view prefix) {
    const std::tm calendar = localCalendar(static_cast<std::time_t>(u_time()));
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "_%04d%02d%02d_%02d%02d%02d", calendar.tm_year + 1900,
                  calendar.tm_mon + 1, calendar.tm_mday, calendar.tm_hour, calendar.tm_min,
                  calendar.tm_sec);
    TCString name = TCString(prefix) + stamp;
    if (!ext.empty()) {
        // The extension may come with or without its dot; one is added only when missing.
        name += ext.front() == '.' ? TCString(ext) : "." + TCString(ext);
    }
    return folder.empty() ? name : makePathName(folder, name);
}
