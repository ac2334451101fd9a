// Time: seconds since 1970, their texts, the calendar form of the Windows SYSTEMTIME and
// date-stamped file names.
//
// Texts in local time: "dd.MM.yyyy" (a date), "dd.MM.yyyy HH:mm:ss" (a date and time),
// currentTime adds ".zzz" milliseconds. The zone-marked form of the registration service is
// ISO 8601: "yyyy-MM-ddTHH:mm:ss[.zzz]" followed by "Z" (UTC) or the local offset "+hh:mm".
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string_view>

#include "baselib/types.h"

// Where "now" comes from; tests pin it. Null restores the system clock. Returns the source that
// was in use before.
using TCTimeSource = std::chrono::system_clock::time_point (*)();
TCTimeSource setTimeSource(TCTimeSource source);
std::chrono::system_clock::time_point currentTimePoint();

// Now, in seconds since 1970 (32-bit, as the records and the event log keep it).
std::uint32_t u_time();
// The start of the current local day, in seconds since 1970.
std::uint32_t today();
// Now as "dd.MM.yyyy HH:mm:ss.zzz" in local time.
TCString currentTime();

// "dd.MM.yyyy", with withTime "dd.MM.yyyy HH:mm:ss"; local time.
TCString dateStr(std::time_t time, bool withTime = false);
TCString dateTimeStr(std::time_t time, bool withTime = true);
// The same for the 32-bit times of records; 0 (no time) gives an empty text.
TCString utime2str(std::uint32_t time);
TCString udate2str(std::uint32_t time);

// The fields of a Windows SYSTEMTIME, always in local time here.
struct TCWinSysTime {
    std::uint16_t wYear = 0;
    std::uint16_t wMonth = 0;      // 1..12
    std::uint16_t wDayOfWeek = 0;  // 0 = Sunday
    std::uint16_t wDay = 0;        // 1..31
    std::uint16_t wHour = 0;
    std::uint16_t wMinute = 0;
    std::uint16_t wSecond = 0;
    std::uint16_t wMilliseconds = 0;

    static TCWinSysTime now();
    static TCWinSysTime fromTime(std::time_t time, std::uint16_t milliseconds = 0);
    // Seconds since 1970, or -1 when the fields are no valid calendar time.
    std::time_t toTime() const;
    bool isValid() const;

    TCString toTextDate() const;      // "dd.MM.yyyy"
    TCString toTextDateTime() const;  // "dd.MM.yyyy HH:mm:ss"
    // ISO 8601 with a zone mark: in UTC with "Z" when utc is set, else in local time with the
    // offset ("+03:00"); withMilliseconds adds ".zzz". Every form names the same moment.
    TCString toTextDateTimeZ(bool utc, bool withMilliseconds) const;
    // Reads any form toTextDateTimeZ writes (and a lower-case "z"); false for anything else.
    static bool fromTextDateTimeZ(std::string_view text, TCWinSysTime& out);

    bool operator==(const TCWinSysTime&) const = default;
};

std::time_t systemtime2time_t(const TCWinSysTime& time);
TCWinSysTime time_t2systemtime(std::time_t time);

// folder/prefix_yyyyMMdd_HHmmss.ext from the current local time; an empty folder gives a name
// relative to the working folder. ext may be given with or without its dot.
TCString fileNameFromDate(std::string_view ext, std::string_view folder, std::string_view prefix);
