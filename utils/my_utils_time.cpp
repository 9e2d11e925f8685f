// MyUtils: clock, time formats, time frames and mission ids.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/base/console.h"
#include "utils/date_time.h"
#include "utils/my_utils.h"
#include "utils/simple_log.h"

namespace ink {

using namespace std::chrono;

// ------------------------------------------------------------ date-times

UtcTime MakeUtcTime(int year, int month, int day, int hour, int minute, int second) {
  // Months roll over through year_month arithmetic, days through sys_days.
  const year_month ym = std::chrono::year(year) / std::chrono::month(1) + months(month - 1);
  // The first of the month is fixed before days are added, so month 14 of 2023 is February 2024.
  const sys_days first = sys_days(ym / std::chrono::day(1));
  // Days outside the month carry over: 31 February 2023 is 1 February plus 30 days, 3 March.
  return UtcTime(first + days(day - 1)) + hours(hour) + minutes(minute) + seconds(second);
}

UtcTime UtcNow() { return floor<seconds>(system_clock::now()); }

std::string FormatUtcTime(UtcTime t) {
  // floor rather than truncation keeps times before 1970 on their own day, so the time of day
  // below is never negative.
  const sys_days d = floor<days>(t);
  const year_month_day ymd(d);
  const hh_mm_ss<seconds> hms(t - d);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()));
  return buf;
}

// ------------------------------------------------------------------ clock

double MyUtils::GetCurrentTimeInSeconds() {
  // Reads the wall clock, so the value can jump when the system time is changed; differences
  // between two calls are not a reliable stopwatch.
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

double MyUtils::GetCurrentTimeInMilliseconds() {
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

std::string MyUtils::GetCurrentRuntimePlatform() { return "android"; }

// ----------------------------------------------------------- time formats

namespace {

std::string str(long long v) { return std::to_string(v); }

// A whole number rounded half away from zero, at least two digits ("00").
std::string twoDigits(double value) {
  double r = std::round(value);
  // The comparison is also true for -0, which would otherwise keep its sign; NaN and infinity
  // become 0 too.
  if (r == 0 || !std::isfinite(r)) r = 0;  // no "-00"
  // The largest double has 309 digits in fixed notation, so the buffer cannot run out and the
  // result code needs no check.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, std::abs(r), std::chars_format::fixed, 0);
  std::string digits(buf, res.ptr);
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  return r < 0 ? "-" + digits : digits;
}

}  // namespace

// 50 gives "2D 2h"; below 24 there is no day part.
std::string MyUtils::FormatTimeHours(int hours) {
  if (hours < 24) return str(hours) + "h";
  return str(hours / 24) + "D " + str(hours % 24) + "h";
}

// Hours are not split into days: 1500 gives "25h0m".
std::string MyUtils::FormatTimeMinutes(int mins) {
  if (mins < 60) return str(mins) + "m";
  return str(mins / 60) + "h" + str(mins % 60) + "m";
}

// From a full day on, the minutes are dropped: 1439 gives "23h59m", 1500 gives "1D 1h".
std::string MyUtils::FormatTimeDayOrHour(int mins) {
  if (mins < 60) return str(mins) + "m";
  const int hours = mins / 60;
  if (mins < 1440) return str(hours) + "h" + str(mins % 60) + "m";
  return str(hours / 24) + "D " + str(hours % 24) + "h";
}

// The minutes are written even when 0: 59 gives "0m59s", 3725 gives "1h2m5s".
std::string MyUtils::FormatTimeSeconds(int seconds) {
  std::string out;
  if (seconds >= 3600) out = str(seconds / 3600) + "h";
  return out + str(seconds % 3600 / 60) + "m" + str(seconds % 60) + "s";
}

// Differs from FormatTimeSeconds in leaving out zero seconds: 3600 gives "1h0m", 125 gives "2m5s".
std::string MyUtils::FormatTimeSecondsSimple(int seconds) {
  std::string out;
  if (seconds >= 3600) out = str(seconds / 3600) + "h";
  out += str(seconds % 3600 / 60) + "m";
  if (seconds % 60 != 0) out += str(seconds % 60) + "s";
  return out;
}

// There is no hour part, so the minutes run on: 125 gives "02:05" and 3600 gives "60:00".
std::string MyUtils::ConvertSecondsToTime(float timer) {
  const double mins = std::floor(static_cast<double>(timer / 60.0f));
  const double secs = static_cast<double>(std::fmod(timer, 60.0f));
  return twoDigits(mins) + ":" + twoDigits(secs);
}

// The result is in minutes: "1.5h" gives 90 and "2d" gives 2880. Text that cannot be read gives 0,
// the same as a true zero. The unit must be the very last character, though blanks around the
// number are allowed.
int MyUtils::ParseTime(std::string_view timeString) {
  if (timeString.empty()) return 0;
  const char unit = timeString.back();
  if (unit != 'd' && unit != 'h' && unit != 'm') return 0;
  std::string_view number = timeString.substr(0, timeString.size() - 1);
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!number.empty() && isSpace(number.front())) number.remove_prefix(1);
  while (!number.empty() && isSpace(number.back())) number.remove_suffix(1);
  // from_chars accepts a leading minus but not a plus, so the plus is removed by hand; without the
  // test inside, "+-1h" would then pass as -1h.
  if (!number.empty() && number.front() == '+') {
    number.remove_prefix(1);
    if (!number.empty() && number.front() == '-') return 0;  // "+-1h"
  }
  float value = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // The end test refuses leftover text such as "5xh". from_chars also reads "inf" and "nan", which
  // the finite test turns away.
  if (number.empty() || ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return 0;
  // Single precision, left to right, as the stored texts were always read.
  float product = value;
  if (unit == 'd') product = value * 24.0f * 60.0f;
  else if (unit == 'h') product = value * 60.0f;
  if (!std::isfinite(product)) return product > 0 ? INT_MAX : INT_MIN;
  // The limits are tested before the cast because converting an out-of-range float to int is
  // undefined. INT_MAX has no exact float, so the test uses 2^31; -2^31 itself fits and passes.
  if (product >= 2147483648.0f) return INT_MAX;
  if (product < -2147483648.0f) return INT_MIN;
  // The cast drops the fraction: "1.9m" gives 1.
  return static_cast<int>(product);
}

// ------------------------------------------------------------ time frames

namespace {

// Month and day are not padded: 5 March 2024 is "2024_3_5". The GetTimeFrame keys start with this
// text, so changing its form changes those keys.
std::string dayKey(sys_days day) {
  const year_month_day ymd(day);
  return str(static_cast<int>(ymd.year())) + "_" + str(static_cast<unsigned>(ymd.month())) + "_" +
         str(static_cast<unsigned>(ymd.day()));
}

}  // namespace

// hourInterval must not be 0, since it divides the day. An interval of 6 gives frames 0 to 3, and
// 14:00 on 5 March 2024 falls in frame 2 with key "2024_3_5_2".
TimeFrame MyUtils::GetTimeFrame(int hourInterval, UtcTime time_to_check) {
  const sys_days day = floor<days>(time_to_check);
  const UtcTime dayStart(day);
  const UtcTime dayLast = dayStart + hours(23) + minutes(59) + seconds(59);
  const std::string key = dayKey(day);
  const int frames = 24 / hourInterval;
  for (int i = 0; i < frames; ++i) {
    const UtcTime start = dayStart + hours(static_cast<long long>(i) * hourInterval);
    // The cap ends a frame that would reach midnight at 23:59:59, inside the same day.
    const UtcTime end = std::min(start + hours(hourInterval), dayLast);
    // Both ends count and the earliest match wins, so with an interval of 6, 06:00:00 belongs to
    // frame 0 and 06:00:01 to frame 1.
    if (start <= time_to_check && end >= time_to_check) return {start, end, i, key + "_" + str(i)};
  }
  // Reached when whole frames do not fill the day: an interval of 5 gives four frames ending at
  // 20:00, and 21:00 gets the full day with index 0.
  return {dayStart, dayLast, 0, key + "_0"};
}

std::string MyUtils::GetTimeFrameStr(int hour_interval, UtcTime timeCheck) {
  return std::get<3>(GetTimeFrame(hour_interval, timeCheck));
}

std::string MyUtils::GetTimeFrameNow(int hour_interval) { return GetTimeFrameStr(hour_interval, UtcNow()); }

TimeFrame MyUtils::GetTimeFrameOfYear(int daysInterval, UtcTime time_to_check) {
  const year_month_day ymd(floor<days>(time_to_check));
  const UtcTime yearStart(sys_days(ymd.year() / January / 1));
  // Counts from 0, so 1 January is day 0.
  const long long dayOfYear = duration_cast<days>(time_to_check - yearStart).count();
  // With an interval of 7, 10 February is day 40, index 5; the frame then starts on day 35, 5
  // February, and ends on 12 February. daysInterval must not be 0.
  const auto index = static_cast<int32_t>(dayOfYear / daysInterval);
  const long long first = static_cast<long long>(index) * daysInterval;
  SimpleLog::Log("Day of Year:", first, first + daysInterval, index);
  // The index restarts each year, so the key carries the year. The end is not capped, and the
  // year's last frame may reach into January.
  return {yearStart + days(first), yearStart + days(first + daysInterval), index,
          str(static_cast<int>(ymd.year())) + "_" + str(index)};
}

// Frames run on across days and years from one fixed base, so the key needs no date. With an
// interval of 12, 30 hours after the base gives index 2, the frame from hour 24 to 36, and key
// "h_2".
TimeFrame MyUtils::GetTimeFrameHoursSince2000(int hoursInterval, UtcTime timeToCheck) {
  const UtcTime base(sys_days(std::chrono::year(2000) / January / 1));
  const long long since = duration_cast<hours>(timeToCheck - base).count();  // truncated toward zero
  const auto index = static_cast<int32_t>(since / hoursInterval);
  const UtcTime start = base + hours(static_cast<long long>(index) * hoursInterval);
  return {start, start + hours(hoursInterval), index, "h_" + str(index)};
}

// ----------------------------------------------------------- mission ids

namespace {

// "a_b" as two integers (optional sign, surrounding blanks allowed; parts
// after the second are ignored).
bool readMission(std::string_view id, int& a, int& b) {
  auto readInt = [](std::string_view part, int& out) {
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    // from_chars does not accept a leading plus, so it is removed first.
    if (!part.empty() && part.front() == '+') part.remove_prefix(1);
    if (part.empty()) return false;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
    // The whole part must be consumed, so "3x_1" is refused, as is a number too large for int.
    return ec == std::errc() && end == part.data() + part.size();
  };
  const size_t sep = id.find('_');
  if (sep == std::string_view::npos) return false;
  std::string_view second = id.substr(sep + 1);
  // Cuts at the next '_', so "3_12_x" reads as 3 and 12.
  second = second.substr(0, second.find('_'));
  return readInt(id.substr(0, sep), a) && readInt(second, b);
}

}  // namespace

bool MyUtils::CompareMission(std::optional<std::string_view> m1, std::optional<std::string_view> m2) {
  // Tested before m1 is looked at, so an absent or empty m2 gives true even when m1 is missing or
  // malformed.
  if (!m2 || m2->empty()) return true;
  int a1 = 0, b1 = 0, a2 = 0, b2 = 0;
  if (!m1 || !readMission(*m1, a1, b1)) {
    engine::console::error("CompareMission: mission id '" + std::string(m1.value_or("null")) + "' is not a_b");
    return false;
  }
  if (!readMission(*m2, a2, b2)) {
    engine::console::error("CompareMission: mission id '" + std::string(*m2) + "' is not a_b");
    return false;
  }
  // The first number decides and the second only breaks a tie, so "2_1" is ahead of "1_9".
  // Comparing as integers puts "1_10" ahead of "1_9", and equal ids give false.
  if (a1 != a2) return a1 > a2;
  return b1 > b2;
}

}  // namespace ink
