#pragma once
// Dates, local calendar times and the millisecond tick count.
//
// TDateTime holds a date and time of day as whole days since 30 December 1899 plus the elapsed
// fraction of the day: 0.0 is 30 Dec 1899 0:00, 38547.5 is 14 July 2005 12:00.

#include <time.h>

#include <cstdint>

namespace platform {

using TDateTime = double;

// A calendar time broken into eight 16-bit fields, in this order.
struct TSystemTime {
  std::uint16_t Year = 0;
  std::uint16_t Month = 0;      // 1..12
  std::uint16_t DayOfWeek = 0;  // 0 = Sunday
  std::uint16_t Day = 0;        // 1..31
  std::uint16_t Hour = 0;
  std::uint16_t Minute = 0;
  std::uint16_t Second = 0;
  std::uint16_t Milliseconds = 0;

  friend bool operator==(const TSystemTime&, const TSystemTime&) = default;
};

// The day `year`-`month`-`day` (proleptic Gregorian) at 0:00.
TDateTime EncodeDate(int year, int month, int day);
// The date and time of day that `time` names; its day of the week is not used.
TDateTime SystemTimeToDateTime(const TSystemTime& time);
// `value` reduced to its calendar day (time of day 0:00:00.000).
TDateTime DateOf(TDateTime value);
// The current local day at 0:00.
TDateTime Today();

// A time stamp of the file system turned into local calendar time (milliseconds from the
// nanoseconds, cut). Times that the calendar cannot hold in 16-bit fields give all zeros.
TSystemTime LocalSystemTime(std::int64_t seconds, std::uint32_t nanoseconds);

// LocalSystemTime that remembers its last conversion: the files of one folder are often written
// within the same second and a file's stamps are often equal, and localtime_r is the costly part.
class LocalTimeConverter {
 public:
  TSystemTime operator()(std::int64_t seconds, std::uint32_t nanoseconds);

 private:
  bool valid_ = false;
  std::int64_t seconds_ = 0;
  struct tm tm_ = {};
};

// Milliseconds of a steady clock, wrapped to 32 bits: only differences mean anything.
std::uint32_t GetTickCount();

}  // namespace platform
