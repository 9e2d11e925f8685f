/*
 * Pins the two number forms of DateTime: the packed 64-bit value and seconds since the Unix epoch.
 * One tick is 100 nanoseconds, and the packed form keeps the kind in the top two bits above the
 * ticks. Both readers return an optional, which is empty when the number lies outside the
 * calendar's range.
 */
#include "analytics/date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using ink::DateTime;
using ink::DateTimeKind;

namespace {

TEST(DateTime, PackedFormRoundTripsEveryKind) {
  for (DateTimeKind kind : {DateTimeKind::Unspecified, DateTimeKind::Utc, DateTimeKind::Local}) {
    // The smallest and largest ticks show that the kind bits and the tick bits do not disturb each
    // other.
    for (int64_t ticks : {int64_t{0}, int64_t{1}, int64_t{638700123456789012}, DateTime::MAX_TICKS}) {
      const DateTime d{ticks, kind};
      EXPECT_EQ(DateTime::FromBinary(d.ToBinary()), d) << ticks << " kind " << static_cast<int>(kind);
    }
  }
}

TEST(DateTime, ReadsPackedFormsOfOtherWriters) {
  // Kind bits 3 (a local time in a daylight-saving overlap) read as Local.
  const int64_t ticks = 630822816000000000;
  // Shifted as unsigned because 3 << 62 reaches the sign bit; the packed value comes out negative.
  const auto packed = static_cast<int64_t>(static_cast<uint64_t>(ticks) | (uint64_t{3} << 62));
  EXPECT_EQ(DateTime::FromBinary(packed), (DateTime{ticks, DateTimeKind::Local}));
  // Ticks past the last date are no date.
  EXPECT_FALSE(DateTime::FromBinary(DateTime::MAX_TICKS + 1).has_value());
  // Its top bits are 01, so it reads as Utc with 2^62 - 1 ticks, which is past MAX_TICKS.
  EXPECT_FALSE(DateTime::FromBinary(std::numeric_limits<int64_t>::max()).has_value());
}

TEST(DateTime, UnixSeconds) {
  EXPECT_EQ(DateTime::FromUnixSeconds(0), (DateTime{DateTime::UNIX_EPOCH_TICKS, DateTimeKind::Utc}));
  EXPECT_EQ(DateTime::FromUnixSeconds(946684800), (DateTime{630822816000000000, DateTimeKind::Utc}));  // 2000-01-01
  // Half a second is 5,000,000 ticks, counted back from the epoch.
  EXPECT_EQ(DateTime::FromUnixSeconds(-0.5)->Ticks, DateTime::UNIX_EPOCH_TICKS - 5'000'000);
  const auto d = DateTime::FromUnixSeconds(1766449123.456789);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->Ticks, DateTime::UNIX_EPOCH_TICKS + 17664491234567890);
  // Doubles of this size lie about 2.4e-7 seconds apart, more than two ticks, so the way back is
  // compared within a microsecond.
  EXPECT_NEAR(d->ToUnixSeconds(), 1766449123.456789, 1e-6);
  EXPECT_EQ((DateTime{DateTime::UNIX_EPOCH_TICKS - 15'000'000, DateTimeKind::Utc}).ToUnixSeconds(), -1.5);
  // The first is one second before year 1 and the second is the first second of year 10000.
  for (double bad : {-62135596801.0, 253402300800.0, 1e300, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(DateTime::FromUnixSeconds(bad).has_value()) << bad;
  }
  EXPECT_EQ(DateTime::UtcNow().Kind, DateTimeKind::Utc);
  EXPECT_TRUE(DateTime::UtcNow().IsValid());
}

}  // namespace
