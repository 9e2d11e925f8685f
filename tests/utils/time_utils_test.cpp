/*
 * Pins the duration texts, the parsing of durations, the splitting of time into numbered frames,
 * and the ordering of mission ids. A frame is a tuple of start, end, index and key, and
 * expectFrame compares all four parts for the three kinds of frame. Each kind treats its
 * boundaries and its last frame in its own way, which the tables show. Nearly all times are fixed
 * UTC values; only two tests read the clock, and they allow for it moving on.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

#include "engine/base/console.h"
#include "utils/constants.h"
#include "utils/my_utils.h"

using namespace ink;

namespace {

struct IntCase {
  int input;
  const char* expected;
};

TEST(TimeFormats, TablesOfExamples) {
  // Days appear from 24 hours on, and the hours are then kept even when zero: 50 is 2 * 24 + 2,
  // hence 2D 2h.
  for (auto [in, out] : {IntCase{0, "0h"}, {5, "5h"}, {23, "23h"}, {24, "1D 0h"}, {50, "2D 2h"}}) {
    EXPECT_EQ(MyUtils::FormatTimeHours(in), out) << in;
  }
  // This format never moves on to days, so 1500 minutes stay 25h0m. FormatTimeDayOrHour below
  // switches at 1440 and writes the same 1500 as 1D 1h.
  for (auto [in, out] : {IntCase{0, "0m"}, {45, "45m"}, {59, "59m"}, {60, "1h0m"}, {135, "2h15m"}, {1500, "25h0m"}}) {
    EXPECT_EQ(MyUtils::FormatTimeMinutes(in), out) << in;
  }
  for (auto [in, out] :
       {IntCase{45, "45m"}, {60, "1h0m"}, {135, "2h15m"}, {1439, "23h59m"}, {1440, "1D 0h"}, {1500, "1D 1h"}}) {
    EXPECT_EQ(MyUtils::FormatTimeDayOrHour(in), out) << in;
  }
  for (auto [in, out] : {IntCase{0, "0m0s"}, {5, "0m5s"}, {60, "1m0s"}, {3599, "59m59s"}, {3600, "1h0m0s"},
                         {3725, "1h2m5s"}}) {
    EXPECT_EQ(MyUtils::FormatTimeSeconds(in), out) << in;
  }
  // Unlike FormatTimeSeconds, a zero seconds part is dropped, so 120 gives 2m. Zero minutes stay
  // once there are hours, as in 1h0m.
  for (auto [in, out] : {IntCase{0, "0m"}, {61, "1m1s"}, {120, "2m"}, {3600, "1h0m"}, {3725, "1h2m5s"}}) {
    EXPECT_EQ(MyUtils::FormatTimeSecondsSimple(in), out) << in;
  }
}

TEST(TimeFormats, ConvertSecondsToTimeRoundsEachPart) {
  struct Case {
    float timer;
    const char* expected;
  };
  // Minutes are cut down to a whole number and the seconds rounded separately, with no carry
  // between them: 59.6 has 0 minutes and its seconds round to 60, giving 00:60. 61.5 leaves 1.5
  // seconds, which become 02. There is no hour part, so 3600 reads 60:00.
  for (auto [in, out] : {Case{125.4f, "02:05"}, {59.6f, "00:60"}, {0, "00:00"}, {3600, "60:00"},
                         {61.5f, "01:02"}, {62.25f, "01:02"}, {600.0f, "10:00"}}) {
    EXPECT_EQ(MyUtils::ConvertSecondsToTime(in), out) << in;
  }
}

TEST(ParseTime, WholeMinutesOfNumberAndUnit) {
  struct Case {
    const char* text;
    int minutes;
  };
  // The result is cut towards zero, so 1.99m is 1, yet 0.7h must still give 42 although 0.7 has no
  // exact binary form. A missing or upper-case unit, a decimal comma, trailing text, nan and inf
  // all give 0. A value too large for an int stops at 2147483647, because converting it directly
  // would be undefined.
  for (auto [in, out] : {Case{"1.5h", 90},  {"2d", 2880},  {"45m", 45},   {"0.5d", 720},  {"0.7h", 42},
                         {"1.99m", 1},  {"-2h", -120},  {" 3m", 3},    {"1e1m", 10},   {"+4m", 4},
                         {"", 0},       {"30", 0},      {"abc", 0},    {"h", 0},       {"xh", 0},
                         {"1,5h", 0},   {"1.5H", 0},    {"nanh", 0},   {"infm", 0},    {"1.5hm", 0},
                         {"1e30d", 2147483647}}) {
    EXPECT_EQ(MyUtils::ParseTime(in), out) << '"' << in << '"';
  }
}

// ---------------------------------------------------------------- frames

struct FrameCase {
  // Hours for the day frames and the frames since 2000, days for the frames of the year.
  int interval;
  UtcTime time;
  UtcTime start;
  UtcTime end;
  int index;
  const char* key;
};

// Times are compared as text so that a failure prints readable dates, and the key labels the
// failing row.
void expectFrame(const TimeFrame& got, const FrameCase& c) {
  EXPECT_EQ(FormatUtcTime(std::get<0>(got)), FormatUtcTime(c.start)) << c.key;
  EXPECT_EQ(FormatUtcTime(std::get<1>(got)), FormatUtcTime(c.end)) << c.key;
  EXPECT_EQ(std::get<2>(got), c.index) << c.key;
  EXPECT_EQ(std::get<3>(got), c.key);
}

TEST(TimeFrames, DayFramesAndTheirBoundaries) {
  auto at = [](int h, int m, int s) { return MakeUtcTime(2024, 3, 7, h, m, s); };
  // Only whole frames are numbered. With an interval of 5 there are four, ending at 20:00, so
  // 21:00 belongs to none and gets the whole day with index 0. An interval of 25 has no whole
  // frame and always ends that way.
  const FrameCase cases[] = {
      {6, at(6, 0, 0), at(0, 0, 0), at(6, 0, 0), 0, "2024_3_7_0"},        // a boundary: the earlier frame
      {6, at(6, 0, 1), at(6, 0, 0), at(12, 0, 0), 1, "2024_3_7_1"},
      {6, at(0, 0, 0), at(0, 0, 0), at(6, 0, 0), 0, "2024_3_7_0"},
      {6, at(23, 59, 59), at(18, 0, 0), at(23, 59, 59), 3, "2024_3_7_3"},  // the last frame ends at 23:59:59
      {5, at(21, 0, 0), at(0, 0, 0), at(23, 59, 59), 0, "2024_3_7_0"},     // after the last whole frame
      {5, at(19, 59, 0), at(15, 0, 0), at(20, 0, 0), 3, "2024_3_7_3"},
      {24, at(12, 0, 0), at(0, 0, 0), at(23, 59, 59), 0, "2024_3_7_0"},
      {25, at(12, 0, 0), at(0, 0, 0), at(23, 59, 59), 0, "2024_3_7_0"},    // no whole frame at all
      {1, at(13, 30, 0), at(13, 0, 0), at(14, 0, 0), 13, "2024_3_7_13"},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(FormatUtcTime(c.time) + " every " + std::to_string(c.interval) + "h");
    expectFrame(MyUtils::GetTimeFrame(c.interval, c.time), c);
    EXPECT_EQ(MyUtils::GetTimeFrameStr(c.interval, c.time), c.key);
  }
  // Keys carry no leading zeros.
  EXPECT_EQ(MyUtils::GetTimeFrameStr(12, MakeUtcTime(2025, 1, 2, 13)), "2025_1_2_1");
}

TEST(TimeFrames, NowUsesTheCurrentUtcDay) {
  // The clock is read on both sides of the call, because midnight may pass in between; the key
  // then has to match one of the two days.
  const UtcTime before = UtcNow();
  const std::string key = MyUtils::GetTimeFrameNow(24);
  const UtcTime after = UtcNow();
  EXPECT_TRUE(key == MyUtils::GetTimeFrameStr(24, before) || key == MyUtils::GetTimeFrameStr(24, after)) << key;
}

TEST(TimeFrames, FramesOfTheYear) {
  // Days count from zero at 1 January, and a boundary belongs to the later frame, unlike in the
  // day frames. For 15 March 2023 the day is 31 + 28 + 14 = 73, and 73 / 30 gives frame 2, which
  // covers days 60 to 90: 2 March to 1 April.
  const FrameCase cases[] = {
      {7, MakeUtcTime(2024, 1, 1), MakeUtcTime(2024, 1, 1), MakeUtcTime(2024, 1, 8), 0, "2024_0"},
      {7, MakeUtcTime(2024, 1, 7, 23, 59, 59), MakeUtcTime(2024, 1, 1), MakeUtcTime(2024, 1, 8), 0, "2024_0"},
      {7, MakeUtcTime(2024, 1, 8), MakeUtcTime(2024, 1, 8), MakeUtcTime(2024, 1, 15), 1, "2024_1"},
      // Day 365 of a leap year; the frame runs on past the year's end.
      {7, MakeUtcTime(2024, 12, 31, 12), MakeUtcTime(2024, 12, 30), MakeUtcTime(2025, 1, 6), 52, "2024_52"},
      {30, MakeUtcTime(2023, 3, 15), MakeUtcTime(2023, 3, 2), MakeUtcTime(2023, 4, 1), 2, "2023_2"},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(FormatUtcTime(c.time));
    expectFrame(MyUtils::GetTimeFrameOfYear(c.interval, c.time), c);
  }
}

TEST(TimeFrames, FrameOfYearLogsItsDays) {
  engine::ConsoleCapture capture;
  engine::console::setEchoToStderr(false);
  {
    ScopedTestMode on(true);
    MyUtils::GetTimeFrameOfYear(7, MakeUtcTime(2024, 12, 31, 12));
  }
  {
    ScopedTestMode off(false);
    MyUtils::GetTimeFrameOfYear(7, MakeUtcTime(2024, 12, 31, 12));
  }
  engine::console::setEchoToStderr(true);
  auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 1u);
  // First day, end day and index of the frame: 52 * 7 = 364 and 364 + 7 = 371. Of the two calls
  // only the one in test mode writes a line.
  EXPECT_EQ(lines[0].text, "Day of Year: 364 371 52 ");
}

TEST(TimeFrames, HoursSince2000) {
  // The count runs on across midnight and years, and a boundary opens the next frame: 04:59:59 is
  // still in frame 0, 05:00 is in frame 1. In the last row 8832 days * 24 + 6 hours = 211974.
  const FrameCase cases[] = {
      {24, MakeUtcTime(2000, 1, 2, 12), MakeUtcTime(2000, 1, 2), MakeUtcTime(2000, 1, 3), 1, "h_1"},
      {24, MakeUtcTime(2000, 1, 1), MakeUtcTime(2000, 1, 1), MakeUtcTime(2000, 1, 2), 0, "h_0"},
      {5, MakeUtcTime(2000, 1, 1, 4, 59, 59), MakeUtcTime(2000, 1, 1), MakeUtcTime(2000, 1, 1, 5), 0, "h_0"},
      {5, MakeUtcTime(2000, 1, 1, 5), MakeUtcTime(2000, 1, 1, 5), MakeUtcTime(2000, 1, 1, 10), 1, "h_1"},
      {1, MakeUtcTime(2024, 3, 7, 6, 30), MakeUtcTime(2024, 3, 7, 6), MakeUtcTime(2024, 3, 7, 7), 211974, "h_211974"},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(FormatUtcTime(c.time));
    expectFrame(MyUtils::GetTimeFrameHoursSince2000(c.interval, c.time), c);
  }
}

TEST(DateTime, CalendarFieldsRollOver) {
  // 2024 is a leap year, so 30 February is one day past the 29th and becomes 1 March.
  EXPECT_EQ(FormatUtcTime(MakeUtcTime(2024, 2, 30)), "2024-03-01 00:00:00");
  EXPECT_EQ(FormatUtcTime(MakeUtcTime(2023, 13, 1)), "2024-01-01 00:00:00");
  EXPECT_EQ(FormatUtcTime(MakeUtcTime(2024, 3, 7, 25)), "2024-03-08 01:00:00");
  EXPECT_EQ(MakeUtcTime(1970, 1, 1).time_since_epoch().count(), 0);
}

// --------------------------------------------------------------- missions

TEST(CompareMission, OrdersByBothParts) {
  struct Case {
    std::optional<std::string_view> m1, m2;
    bool expected;
  };
  // The parts compare as numbers, so 10_1 beats 9_9 and 3_10 beats 3_9, which a text comparison
  // would reverse. The second part counts only when the first is equal, equal ids give false, and
  // a third part is ignored. A null or empty second id loses to a valid first one.
  const Case cases[] = {
      {"3_1", "", true},       {"3_1", std::nullopt, true}, {"2_9", "3_1", false}, {"3_2", "3_1", true},
      {"3_1", "3_1", false},   {"3_1", "3_2", false},       {"4_0", "3_9", true},  {"10_1", "9_9", true},
      {"3_10", "3_9", true},   {"-1_0", "0_0", false},      {"3_1_7", "3_0", true},
  };
  engine::ConsoleCapture capture;
  for (const Case& c : cases) {
    EXPECT_EQ(MyUtils::CompareMission(c.m1, c.m2), c.expected)
        << c.m1.value_or("null") << " vs " << c.m2.value_or("null");
  }
  // A missing second id is a normal case and must not be reported as an error.
  EXPECT_TRUE(capture.lines().empty());
}

TEST(CompareMission, MalformedIdIsFalseWithAConsoleError) {
  struct Case {
    std::optional<std::string_view> m1, m2;
  };
  // The ids aren't treated alike: null or empty is an error for the first one only. A bad second
  // id is noticed even when the first is valid, and a number beyond the range of an int counts as
  // malformed.
  const Case cases[] = {{"3", "3_1"}, {"3_x", "3_1"}, {"_1", "3_1"}, {std::nullopt, "1_1"}, {"", "1_1"},
                        {"3_1", "3"}, {"9_1", "a_b"}, {"99999999999_1", "1_1"}};
  engine::console::setEchoToStderr(false);
  for (const Case& c : cases) {
    // A new capture for each row, so that exactly one line can be demanded every time.
    engine::ConsoleCapture capture;
    EXPECT_FALSE(MyUtils::CompareMission(c.m1, c.m2)) << c.m1.value_or("null") << " vs " << *c.m2;
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, engine::LogLevel::Error);
  }
  engine::console::setEchoToStderr(true);
}

TEST(Clock, WallClockSinceTheEpoch) {
  const double s = MyUtils::GetCurrentTimeInSeconds();
  const double ms = MyUtils::GetCurrentTimeInMilliseconds();
  EXPECT_GT(s, 1.7e9);  // after 2023
  // The two calls read the clock at slightly different moments, hence the tolerance of five
  // seconds; it is still far too small to hide a wrong unit.
  EXPECT_NEAR(ms / 1000.0, s, 5.0);
  EXPECT_EQ(MyUtils::GetCurrentRuntimePlatform(), "android");
  // Checked at compile time, so another platform value breaks the build before any test runs.
  static_assert(MyUtils::platform == RuntimePlatform::Android);
}

}  // namespace
