#pragma once
// Date-times of the game's clock helpers: whole seconds on the UTC time
// line (std::chrono::sys_seconds). Every calendar field read from one is a
// UTC field; there are no time zones here.
//
//   ink::UtcTime t = ink::MakeUtcTime(2024, 3, 7, 6, 0, 0);   // 2024-03-07 06:00:00 UTC
//   ink::FormatUtcTime(t);                                     // "2024-03-07 06:00:00"

#include <chrono>
#include <string>

namespace ink {

using UtcTime = std::chrono::sys_seconds;

// The date-time of calendar fields (month and day counted from 1). Fields
// out of range roll over as std::chrono does (day 0 is the last of the month
// before, hour 25 is 01:00 the next day).
UtcTime MakeUtcTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// The current UTC time, truncated to the second.
UtcTime UtcNow();

// "YYYY-MM-DD hh:mm:ss" (diagnostics and test output).
std::string FormatUtcTime(UtcTime t);

}  // namespace ink
