/*
 * Checks the conversions between moments, local calendar fields and text against one fixed time
 * zone and one fixed clock. The fixture installs both before each test and puts the earlier ones
 * back afterwards, since the TZ variable and the time source belong to the whole process. Several
 * tests convert there and back, so an error in one direction shows up as a different moment.
 */
#include "baselib/timeutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Kyiv's rules written out, so the test needs no zone database: UTC+2, summer UTC+3.
constexpr const char* kPinnedZone = "EET-2EEST,M3.5.0/3,M10.5.0/4";

// 2024-07-15 09:30:45 UTC = 12:30:45 summer time in the pinned zone.
constexpr std::time_t kSummerMoment = 1721035845;
// 2024-01-10 22:05:00 UTC = 2024-01-11 00:05:00 winter time.
constexpr std::time_t kWinterMoment = 1704924300;

// The extra 250 ms are dropped by the whole-second functions and show up only in the ".250" of
// currentTime().
std::chrono::system_clock::time_point pinnedNow() {
    return std::chrono::system_clock::from_time_t(kSummerMoment) + std::chrono::milliseconds(250);
}

class TimeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* zone = std::getenv("TZ");
        // Copied before setenv(), which may invalidate the pointer getenv() returned. The flag
        // beside it keeps an unset TZ apart from an empty one, because both are saved as empty
        // text.
        savedZone_ = zone != nullptr ? zone : "";
        hadZone_ = zone != nullptr;
        setenv("TZ", kPinnedZone, 1);
        // Tells the C library to take up the changed TZ; localtime_r(), for one, need not look at
        // the variable itself.
        tzset();
        previousSource_ = setTimeSource(pinnedNow);
    }
    void TearDown() override {
        setTimeSource(previousSource_);
        if (hadZone_) {
            setenv("TZ", savedZone_.c_str(), 1);
        } else {
            // Setting an empty TZ instead would select UTC rather than the system's default zone.
            unsetenv("TZ");
        }
        tzset();
    }

  private:
    std::string savedZone_;
    bool hadZone_ = false;
    TCTimeSource previousSource_ = nullptr;
};

TEST_F(TimeTest, NowComesFromTheInjectedClock) {
    EXPECT_EQ(u_time(), static_cast<std::uint32_t>(kSummerMoment));
    // Midnight is the local one: 12:30:45 is taken off the moment, which gives 2024-07-14 21:00:00
    // UTC.
    EXPECT_EQ(today(), static_cast<std::uint32_t>(kSummerMoment - (12 * 3600 + 30 * 60 + 45)));
    EXPECT_EQ(currentTime(), "15.07.2024 12:30:45.250");
    EXPECT_EQ(fileNameFromDate("txt", "", "cwsDump"), "cwsDump_20240715_123045.txt");
    EXPECT_EQ(fileNameFromDate(".log", "/var/tmp/", "x"), "/var/tmp/x_20240715_123045.log");
}

TEST_F(TimeTest, LocalTexts) {
    EXPECT_EQ(dateStr(kSummerMoment), "15.07.2024");
    // 22:05 UTC on the 10th is already the 11th in local time, so a conversion that stayed in UTC
    // would print the wrong day.
    EXPECT_EQ(dateStr(kWinterMoment, true), "11.01.2024 00:05:00");
    EXPECT_EQ(dateTimeStr(kWinterMoment), "11.01.2024 00:05:00");
    EXPECT_EQ(dateTimeStr(kWinterMoment, false), "11.01.2024");
    EXPECT_EQ(utime2str(static_cast<std::uint32_t>(kSummerMoment)), "15.07.2024 12:30:45");
    EXPECT_EQ(udate2str(static_cast<std::uint32_t>(kSummerMoment)), "15.07.2024");
    EXPECT_EQ(utime2str(0), "");
    EXPECT_EQ(udate2str(0), "");
}

TEST_F(TimeTest, SystemTimeFieldsRoundTrip) {
    // Zero is an ordinary moment here, 1970-01-01 02:00:00 local time, while utime2str() and
    // udate2str() treat it as no time and give empty text.
    for (const std::time_t moment : {kSummerMoment, kWinterMoment, std::time_t{0}}) {
        SCOPED_TRACE(moment);
        const TCWinSysTime fields = time_t2systemtime(moment);
        EXPECT_EQ(systemtime2time_t(fields), moment);
    }
    const TCWinSysTime summer = TCWinSysTime::fromTime(kSummerMoment);
    EXPECT_EQ(summer.wYear, 2024);
    EXPECT_EQ(summer.wMonth, 7);
    EXPECT_EQ(summer.wDay, 15);
    EXPECT_EQ(summer.wDayOfWeek, 1);  // a Monday
    EXPECT_EQ(summer.wHour, 12);
    EXPECT_EQ(summer.toTextDate(), "15.07.2024");
    EXPECT_EQ(summer.toTextDateTime(), "15.07.2024 12:30:45");
}

TEST_F(TimeTest, InvalidFieldsGiveNoTime) {
    // The other fields stay valid, so the date alone decides. Even the weekday fits: 29 February
    // is 49 days after 11 January, again a Thursday.
    TCWinSysTime february = TCWinSysTime::fromTime(kWinterMoment);
    february.wMonth = 2;
    february.wDay = 30;
    EXPECT_FALSE(february.isValid());
    EXPECT_EQ(systemtime2time_t(february), -1);
    EXPECT_EQ(systemtime2time_t(TCWinSysTime{}), -1);
    february.wDay = 29;  // 2024 is a leap year
    EXPECT_TRUE(february.isValid());
}

TEST_F(TimeTest, ZoneMarkedTextRoundTrips) {
    const TCWinSysTime summer = TCWinSysTime::fromTime(kSummerMoment, 7);
    struct Form {
        bool utc;
        bool withMilliseconds;
        const char* text;
    };
    const Form forms[] = {
        {false, false, "2024-07-15T12:30:45+03:00"},
        {true, true, "2024-07-15T09:30:45.007Z"},
        {true, false, "2024-07-15T09:30:45Z"},
        {false, true, "2024-07-15T12:30:45.007+03:00"},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.text);
        EXPECT_EQ(summer.toTextDateTimeZ(form.utc, form.withMilliseconds), form.text);
        TCWinSysTime parsed;
        ASSERT_TRUE(TCWinSysTime::fromTextDateTimeZ(form.text, parsed));
        EXPECT_EQ(parsed.toTime(), kSummerMoment);
        EXPECT_EQ(parsed.wMilliseconds, form.withMilliseconds ? 7 : 0);
    }
    EXPECT_EQ(TCWinSysTime::fromTime(kWinterMoment).toTextDateTimeZ(false, false),
              "2024-01-11T00:05:00+02:00");
    // An offset other than ours lands on the same moment.
    TCWinSysTime parsed;
    ASSERT_TRUE(TCWinSysTime::fromTextDateTimeZ("2024-07-15T04:30:45-05:00", parsed));
    EXPECT_EQ(parsed.toTime(), kSummerMoment);
}

TEST_F(TimeTest, EarliestLocalYearRoundTripsThroughUtc) {
    // Local 1900 begins at 1899-12-31T22:00:00Z in the pinned zone.
    TCWinSysTime local;
    ASSERT_TRUE(TCWinSysTime::fromTextDateTimeZ("1900-01-01T00:09:59+02:00", local));
    const TCString utc = local.toTextDateTimeZ(true, false);
    EXPECT_EQ(utc, "1899-12-31T22:09:59Z");
    TCWinSysTime parsed;
    // The year limit applies to the local date, so a UTC text in 1899 is accepted when it falls in
    // local 1900.
    ASSERT_TRUE(TCWinSysTime::fromTextDateTimeZ(utc, parsed));
    EXPECT_EQ(parsed, local);
}

TEST_F(TimeTest, MalformedZoneMarkedTextIsRefused) {
    // The last two fail only after conversion: 00:09:59+03:00 is 21:09:59 UTC and 23:09:59 local
    // on 1899-12-31, and 23:59:59-01:00 is 02:59:59 local on 1 January 10000.
    constexpr const char* kBad[] = {
        "",
        "2024-07-15",
        "2024-07-15T12:30:45",        // no zone
        "2024-07-15 12:30:45Z",       // no 'T'
        "2024-13-15T12:30:45Z",       // month
        "2023-02-29T12:30:45Z",       // not a leap year
        "2024-07-15T24:00:00Z",       // hour
        "2024-07-15T12:30:45.1Z",     // milliseconds need three digits
        "2024-07-15T12:30:45+3:00",   // offset
        "2024-07-15T12:30:45Zjunk",   // trailing text
        "２０２４-07-15T12:30:45Z",   // not ASCII digits
        "1900-01-01T00:09:59+03:00",  // locally still 1899
        "9999-12-31T23:59:59-01:00",  // locally already 10000
    };
    for (const char* text : kBad) {
        SCOPED_TRACE(text);
        // Filled in beforehand, so that a refused text that still changed some field would be
        // noticed.
        TCWinSysTime parsed = TCWinSysTime::fromTime(kWinterMoment);
        const TCWinSysTime before = parsed;
        EXPECT_FALSE(TCWinSysTime::fromTextDateTimeZ(text, parsed));
        EXPECT_EQ(parsed, before);
    }
}

}  // namespace
