/*
 * Gives the host's BIOS side a date and time. Now returns fixed_ when it holds a value, otherwise
 * the host's local time converted to calendar fields. ParseClockSetting reads a setting written as
 * "YYYY-MM-DD HH:MM" and checks every field's range, returning nothing for any text that does not
 * match.
 */
#include "host/bios/host_clock.h"

#include <charconv>
#include <ctime>

namespace qel {
namespace {

std::optional<int> Digits(std::string_view text, size_t at, size_t count) {
  int value = 0;
  const std::string_view part = text.substr(at, count);
  // Every character is checked first because from_chars would stop at the first non-digit and
  // still report a value; a sign is refused too.
  for (char c : part) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::from_chars(part.data(), part.data() + part.size(), value);
  return value;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian rule: a year divisible by 100 is a leap year only when it is also divisible by 400,
  // so 2000 is one and 1900 is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

DateTime HostClock::Now() {
  if (fixed_) return *fixed_;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min};
}

std::optional<DateTime> ParseClockSetting(std::string_view text) {
  // The fixed length and separator positions reject any other layout, such as a missing leading
  // zero in a single-digit month.
  if (text.size() != 16 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':') {
    return std::nullopt;
  }
  const auto year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
  const auto hour = Digits(text, 11, 2), minute = Digits(text, 14, 2);
  if (!year || !month || !day || !hour || !minute) return std::nullopt;
  // Day 29 of month 2 passes only in a leap year, so year 1900 refuses it and year 2000 accepts
  // it.
  if (*month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month)) {
    return std::nullopt;
  }
  // Digits can never give a negative value, so only the upper bounds are checked.
  if (*hour > 23 || *minute > 59) return std::nullopt;
  return DateTime{*year, *month, *day, *hour, *minute};
}

}  // namespace qel
