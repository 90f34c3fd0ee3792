/*
 * Checks the platform time helpers: dates become day numbers counted from 30 December 1899, with
 * the time of day as a fraction. Today gives a whole day, Unix stamps turn into local calendar
 * fields under the TZ set for the process, and GetTickCount counts milliseconds. TSystemTime is
 * written as year, month, day of week, day, hour, minute, second, millisecond.
 */
#include "platform/Time.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cmath>

using platform::TSystemTime;

TEST(PlatformTime, DatesCountDaysFrom30December1899) {
  EXPECT_EQ(platform::EncodeDate(1899, 12, 30), 0.0);
  // From day 0, 31 January is 32 and 28 February is 60, so 1 March is 61: 1900 has no 29 February.
  EXPECT_EQ(platform::EncodeDate(1900, 3, 1), 61.0);
  EXPECT_EQ(platform::EncodeDate(2005, 7, 14), 38547.0);
  EXPECT_EQ(platform::EncodeDate(1970, 1, 1), 25569.0);
  EXPECT_EQ(platform::EncodeDate(1899, 12, 29), -1.0);
  // Out-of-range months and days carry over instead of failing.
  EXPECT_EQ(platform::EncodeDate(2005, 13, 1), platform::EncodeDate(2006, 1, 1));
  EXPECT_EQ(platform::EncodeDate(2005, 0, 1), platform::EncodeDate(2004, 12, 1));
  EXPECT_EQ(platform::EncodeDate(2005, 2, 29), platform::EncodeDate(2005, 3, 1));

  TSystemTime noon{2005, 7, 4, 14, 12, 0, 0, 0};
  EXPECT_EQ(platform::SystemTimeToDateTime(noon), 38547.5);
  TSystemTime late{2005, 7, 4, 14, 18, 0, 0, 0};
  EXPECT_EQ(platform::DateOf(platform::SystemTimeToDateTime(late)), 38547.0);
}

TEST(PlatformTime, TodayIsTheCurrentDayAtMidnight) {
  const double today = platform::Today();
  EXPECT_EQ(today, std::floor(today));
  // Whole Unix days plus 25569 give the UTC day, and the local day may differ from it by one.
  const double utc_day = std::floor(static_cast<double>(time(nullptr)) / 86400.0) + 25569.0;
  EXPECT_LE(std::fabs(today - utc_day), 1.0);
}

TEST(PlatformTime, StampsBecomeLocalCalendarTimes) {
  // 2005-07-14 12:00:00.123456789 UTC, a Thursday.
  const std::int64_t noon_utc = 1121342400;
  setenv("TZ", "UTC0", 1);
  tzset();
  EXPECT_EQ(platform::LocalSystemTime(noon_utc, 123456789),
            (TSystemTime{2005, 7, 4, 14, 12, 0, 0, 123}));
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  // Summer time: two hours ahead; one second before midnight UTC is the next day here.
  EXPECT_EQ(platform::LocalSystemTime(noon_utc + 1, 0), (TSystemTime{2005, 7, 4, 14, 14, 0, 1, 0}));
  // 43199 seconds after noon is 23:59:59 UTC, which two hours ahead is 01:59:59 on Friday the
  // 15th.
  EXPECT_EQ(platform::LocalSystemTime(noon_utc + 43199, 999999999),
            (TSystemTime{2005, 7, 5, 15, 1, 59, 59, 999}));

  // The remembering converter answers exactly the same, repeated seconds included.
  platform::LocalTimeConverter convert;
  for (std::int64_t s : {noon_utc, noon_utc, noon_utc + 43199, noon_utc + 43199, noon_utc}) {
    EXPECT_EQ(convert(s, 5'000'000), platform::LocalSystemTime(s, 5'000'000)) << s;
  }
  EXPECT_EQ(convert(noon_utc, 999'999'999).Milliseconds, 999);
  unsetenv("TZ");
  tzset();
}

TEST(PlatformTime, TickCountAdvancesInMilliseconds) {
  const std::uint32_t before = platform::GetTickCount();
  usleep(20'000);
  // Unsigned subtraction stays right even if the 32-bit counter wraps between the two reads.
  const std::uint32_t elapsed = platform::GetTickCount() - before;
  EXPECT_GE(elapsed, 20u);
  EXPECT_LT(elapsed, 3'600'000u);  // not a wrapped negative
}
