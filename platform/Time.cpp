/*
 * Dates are counted in days with std::chrono's civil calendar from 30 December 1899, and local
 * times come from localtime_r; LocalTimeConverter keeps the last tm so that a repeated second
 * skips that call.
 */
#include "platform/Time.h"

#include <chrono>
#include <cmath>

namespace platform {

namespace {

constexpr double kMillisecondsPerDay = 86'400'000.0;

std::chrono::sys_days Epoch() { return std::chrono::sys_days(std::chrono::year(1899) / 12 / 30); }

}  // namespace

TDateTime EncodeDate(int year, int month, int day) {
  // Months outside 1..12 carry into the year and days past the month's end into the next
  // months, so every input names some day.
  const int zero_based_month = month - 1;
  // Floor division by 12: month 13 gives carry 1, which is January of the next year; month 0 gives
  // carry -((11 + 1) / 12) = -1, which is December of the year before.
  const int carry = zero_based_month >= 0 ? zero_based_month / 12 : -((11 - zero_based_month) / 12);
  const auto first =
      std::chrono::sys_days(std::chrono::year(year + carry) /
                            static_cast<unsigned>(zero_based_month - carry * 12 + 1) / 1);
  // The day is added to the 1st as a plain count: day 0 is the day before it, and 32 January is 1
  // February.
  return static_cast<double>((first - Epoch()).count() + (day - 1));
}

TDateTime SystemTimeToDateTime(const TSystemTime& time) {
  const double milliseconds =
      ((time.Hour * 60.0 + time.Minute) * 60.0 + time.Second) * 1000.0 + time.Milliseconds;
  return EncodeDate(time.Year, time.Month, time.Day) + milliseconds / kMillisecondsPerDay;
}

TDateTime DateOf(TDateTime value) { return std::trunc(value); }

TDateTime Today() {
  const time_t now = ::time(nullptr);
  struct tm local;
  if (!::localtime_r(&now, &local)) return 0;
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

namespace {

TSystemTime FromTm(const struct tm& local, std::uint32_t nanoseconds) {
  const long year = local.tm_year + 1900L;
  // Outside years 1 to 30827 the result is the all-zero default.
  if (year < 1 || year > 30827) return {};
  TSystemTime out;
  out.Year = static_cast<std::uint16_t>(year);
  out.Month = static_cast<std::uint16_t>(local.tm_mon + 1);
  out.DayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
  out.Day = static_cast<std::uint16_t>(local.tm_mday);
  out.Hour = static_cast<std::uint16_t>(local.tm_hour);
  out.Minute = static_cast<std::uint16_t>(local.tm_min);
  out.Second = static_cast<std::uint16_t>(local.tm_sec);
  out.Milliseconds = static_cast<std::uint16_t>(nanoseconds / 1'000'000u % 1000u);
  return out;
}

bool ToTm(std::int64_t seconds, struct tm& local) {
  const time_t t = static_cast<time_t>(seconds);
  // The round trip through time_t turns away seconds that time_t cannot hold.
  return static_cast<std::int64_t>(t) == seconds && ::localtime_r(&t, &local);
}

}  // namespace

TSystemTime LocalSystemTime(std::int64_t seconds, std::uint32_t nanoseconds) {
  struct tm local;
  return ToTm(seconds, local) ? FromTm(local, nanoseconds) : TSystemTime{};
}

TSystemTime LocalTimeConverter::operator()(std::int64_t seconds, std::uint32_t nanoseconds) {
  // localtime_r runs again only for a new second or after a failure, which leaves valid_ false;
  // the nanoseconds apply on each call.
  if (!valid_ || seconds != seconds_) {
    valid_ = ToTm(seconds, tm_);
    seconds_ = seconds;
    if (!valid_) return {};
  }
  return FromTm(tm_, nanoseconds);
}

std::uint32_t GetTickCount() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  // The low 32 bits: the count wraps about every 49.7 days.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms.count()));
}

}  // namespace platform
