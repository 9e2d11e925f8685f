#pragma once
// DateTime: a calendar instant as 100-nanosecond ticks since
// 0001-01-01 00:00:00 and a kind telling how to read it (local time,
// universal time or unspecified), the form in which dates are stored in the
// preferences (GamePlayerPrefs::GetDate / SetDate).
//
// Packed 64-bit form (ToBinary / FromBinary): the ticks in bits 0..61 and
// the kind in bits 62..63 (0 Unspecified, 1 Utc, 2 Local). For Unspecified
// and Utc this is the same number .NET's DateTime.ToBinary writes. For Local
// we keep the local ticks as they are instead of converting them to
// universal time with the zone offset of the moment: a date read back is
// always the date stored, even after the device changed time zone. (A value
// written by .NET for a Local date therefore reads here as its universal
// ticks, marked Local.) Kind bits 3, which .NET uses for a local time in the
// ambiguous hour of a daylight-saving change, read as Local.

#include <cstdint>
#include <optional>

namespace ink {

enum class DateTimeKind : uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

struct DateTime {
  // 9999-12-31 23:59:59.9999999, the last tick a date can hold.
  static constexpr int64_t MAX_TICKS = 3155378975999999999;
  static constexpr int64_t TICKS_PER_SECOND = 10'000'000;
  // Ticks of 1970-01-01 00:00:00.
  static constexpr int64_t UNIX_EPOCH_TICKS = 621355968000000000;

  int64_t Ticks = 0;
  DateTimeKind Kind = DateTimeKind::Unspecified;

  // Ticks within 0..MAX_TICKS.
  bool IsValid() const { return Ticks >= 0 && Ticks <= MAX_TICKS; }

  // The packed form; only meaningful for a valid date.
  int64_t ToBinary() const;
  // None when the ticks of the packed form are beyond MAX_TICKS.
  static std::optional<DateTime> FromBinary(int64_t packed);

  // Now, in universal time.
  static DateTime UtcNow();
  // A universal date from seconds since 1970-01-01 UTC (as
  // MyUtils.GetCurrentTimeInSeconds answers), rounded to the nearest tick;
  // none when out of the range of dates (or not a number).
  static std::optional<DateTime> FromUnixSeconds(double seconds);
  // Seconds since 1970-01-01, reading the ticks as universal time whatever the kind.
  double ToUnixSeconds() const;

  friend bool operator==(const DateTime&, const DateTime&) = default;
};

}  // namespace ink
