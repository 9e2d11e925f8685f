/*
 * Converts dates between ticks, a packed 64-bit number and Unix seconds. Each path into DateTime
 * from outside data checks the range and answers none instead of an invalid date.
 */
#include "analytics/date_time.h"

#include <chrono>
#include <cmath>

namespace ink {

namespace {
constexpr uint64_t kTicksMask = (uint64_t{1} << 62) - 1;
constexpr int kKindShift = 62;
}  // namespace

// Utc with 5 ticks packs to 2^62 + 5. Local sets the top bit, so its packed number is negative.
int64_t DateTime::ToBinary() const {
  const uint64_t bits = (static_cast<uint64_t>(Ticks) & kTicksMask) |
                        (static_cast<uint64_t>(Kind) << kKindShift);
  return static_cast<int64_t>(bits);
}

std::optional<DateTime> DateTime::FromBinary(int64_t packed) {
  const uint64_t bits = static_cast<uint64_t>(packed);
  const auto ticks = static_cast<int64_t>(bits & kTicksMask);
  // The 62-bit field reaches about 4.6e18, beyond MAX_TICKS at about 3.2e18, so masking alone
  // doesn't ensure a valid date.
  if (ticks > MAX_TICKS) return std::nullopt;
  DateTime d;
  d.Ticks = ticks;
  switch (bits >> kKindShift) {
    case 0: d.Kind = DateTimeKind::Unspecified; break;
    case 1: d.Kind = DateTimeKind::Utc; break;
    default: d.Kind = DateTimeKind::Local; break;
  }
  return d;
}

DateTime DateTime::UtcNow() {
  using Ticks100ns = std::chrono::duration<int64_t, std::ratio<1, TICKS_PER_SECOND>>;
  const auto sinceEpoch = std::chrono::duration_cast<Ticks100ns>(std::chrono::system_clock::now().time_since_epoch());
  return DateTime{UNIX_EPOCH_TICKS + sinceEpoch.count(), DateTimeKind::Utc};
}

std::optional<DateTime> DateTime::FromUnixSeconds(double seconds) {
  if (!std::isfinite(seconds)) return std::nullopt;
  // Whole seconds and the fraction apart: ticks of today's dates are beyond
  // what a double holds exactly.
  const double whole = std::floor(seconds);
  constexpr double kFirst = -static_cast<double>(UNIX_EPOCH_TICKS / TICKS_PER_SECOND);
  constexpr double kLast = static_cast<double>((MAX_TICKS - UNIX_EPOCH_TICKS) / TICKS_PER_SECOND);
  // Checked before the cast and multiplication below, which could otherwise overflow int64_t.
  if (whole < kFirst || whole > kLast) return std::nullopt;
  // floor keeps the fraction non-negative: -0.25 splits into -1 and 7,500,000 ticks. Rounding can
  // give a full 10,000,000, which carries into the next second.
  const auto fraction = static_cast<int64_t>(std::llround((seconds - whole) * static_cast<double>(TICKS_PER_SECOND)));
  DateTime d{UNIX_EPOCH_TICKS + static_cast<int64_t>(whole) * TICKS_PER_SECOND + fraction, DateTimeKind::Utc};
  // That carry in the very last second would pass MAX_TICKS.
  if (!d.IsValid()) return std::nullopt;
  return d;
}

double DateTime::ToUnixSeconds() const {
  // Whole seconds and the remainder apart, so dates near today keep their
  // sub-microsecond part.
  const int64_t rel = Ticks - UNIX_EPOCH_TICKS;
  // Division truncates toward zero, so before 1970 both parts are zero or negative: -2,500,000
  // ticks give 0 and -0.25.
  const int64_t whole = rel / TICKS_PER_SECOND;
  const int64_t rest = rel % TICKS_PER_SECOND;
  return static_cast<double>(whole) + static_cast<double>(rest) / static_cast<double>(TICKS_PER_SECOND);
}

}  // namespace ink
