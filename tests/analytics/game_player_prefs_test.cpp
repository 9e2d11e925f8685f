/*
 * Checks how GamePlayerPrefs turns numbers, dates, flags and texts into entries of the engine's
 * PrefStore and back. Doubles and dates are kept as text: a double in its shortest exact form, a
 * date as its packed 64-bit number. The tests look at an entry from three sides: through the
 * getter, through the store itself, and in the files on disk. A restart on the same folder shows
 * what outlives the running engine. The last test runs without any store, where getters fall back
 * to their defaults.
 */
#include "analytics/game_player_prefs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <locale>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/prefs/pref_store.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/world_fixture.h"

using ink::DateTime;
using ink::DateTimeKind;
using ink::GamePlayerPrefs;

namespace {

// The German locale built next to the test binary (see CMakeLists.txt) is
// made visible to setlocale before any thread starts.
[[maybe_unused]] const bool kLocalePathSet = [] {
  const std::filesystem::path dir = INK_TEST_LOCALE_DIR;
  // The final 0 leaves a LOCPATH from the environment as it is. Without the built locale nothing
  // is set, and the German test then depends on the machine's own locales.
  if (std::filesystem::exists(dir / "de_DE.UTF-8" / "LC_NUMERIC")) ::setenv("LOCPATH", dir.c_str(), 0);
  return true;
}();

class GamePlayerPrefsTest : public test::EngineFixture {
 protected:
  engine::PrefStore& prefs() { return *world().service<engine::PrefStore>(); }
  // What a reader of the store's folder finds on disk right now: only what
  // was saved.
  nlohmann::json savedOnDisk() {
    // Reads the folder and not the store in memory, so a value that was set but not yet saved is
    // absent here.
    engine::PrefDump dump = engine::dumpPrefsAsJson(prefs().folder());
    EXPECT_TRUE(dump.ok) << dump.error;
    // A failed dump is replaced by an empty object so that parse does not throw; the expectation
    // above has already marked the test as failed.
    return nlohmann::json::parse(dump.ok ? dump.json : "{}");
  }
  // Boots a new engine on the same data folder, so later reads come from what was saved.
  void restart() { boot(defaultOptions()); }
};

// Doubles compared bit for bit (so -0 and 0 differ).
bool sameDouble(double a, double b) {
  // NaN is unequal even to itself, so two NaNs are matched here whatever their payload.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  // The == operator takes -0.0 and 0.0 as equal; the sign bit tells them apart.
  return a == b && std::signbit(a) == std::signbit(b);
}

TEST_F(GamePlayerPrefsTest, FreshInstallAnswersTheDefaults) {
  EXPECT_EQ(GamePlayerPrefs::GetDouble(GamePlayerPrefs::PREF_WATCH_REWARD_TIME, 0), 0.0);
  EXPECT_EQ(GamePlayerPrefs::GetDouble("time_watch_reward", 0), 0.0);
  EXPECT_EQ(GamePlayerPrefs::GetDouble(GamePlayerPrefs::SESSION_START_TIME, 12.25), 12.25);
  EXPECT_EQ(GamePlayerPrefs::GetLocalize(), "en");
  EXPECT_EQ(GamePlayerPrefs::GetOneSignalUserID(), "");
  EXPECT_FALSE(GamePlayerPrefs::IsSaveOneSignalID());
  EXPECT_EQ(GamePlayerPrefs::GetAdsConfig(), "");
  EXPECT_EQ(GamePlayerPrefs::GetInt(GamePlayerPrefs::APP_OPEN_COUNT, 0), 0);
  EXPECT_EQ(GamePlayerPrefs::GetString("no_such_key", "fallback"), "fallback");
  EXPECT_FALSE(GamePlayerPrefs::GetDate(GamePlayerPrefs::LAST_DAILY_GIFT_DATE).has_value());
  // Reading does not write anything.
  EXPECT_TRUE(savedOnDisk().empty());
  // GetLocalize answered "en" above, and that default must not have been stored.
  EXPECT_FALSE(prefs().hasKey(GamePlayerPrefs::PREF_MY_LOCALIZE));
}

TEST_F(GamePlayerPrefsTest, DoublesReadBackExactly) {
  // These are values that a fixed number of digits would lose. The next double after 1.0 needs 17
  // digits, 1.0000000000000002, and would read back as 1 with 15.
  const std::vector<double> values = {
      0.0, -0.0, 1e-300, 0.1, 1.0 / 3.0, 1e300, -2.5, 1766449123.456789,
      1766449123.4567891,  // one more digit than a microsecond
      std::nextafter(1.0, 2.0), std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
      std::numeric_limits<double>::lowest(), std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  for (size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(GamePlayerPrefs::FormatDouble(values[i]));
    // One key for each value, so that all of them are still there to compare after the restart.
    const std::string key = "number_" + std::to_string(i);
    GamePlayerPrefs::SetDouble(key, values[i]);
    // The default 42 is not in the list, so falling back to it cannot pass for a correct read.
    EXPECT_TRUE(sameDouble(GamePlayerPrefs::GetDouble(key, 42), values[i]));
  }
  // The first pass could be answered from memory; the second has to parse the saved text.
  restart();
  for (size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(GamePlayerPrefs::FormatDouble(values[i]));
    EXPECT_TRUE(sameDouble(GamePlayerPrefs::GetDouble("number_" + std::to_string(i), 42), values[i]));
  }
}

TEST_F(GamePlayerPrefsTest, DoublesAreStoredAsShortDecimalText) {
  // Shortest means the fewest digits that still read back as the same double: 0.1 and not
  // 0.10000000000000001.
  const std::vector<std::pair<double, std::string>> cases = {
      {0.0, "0"}, {0.1, "0.1"}, {-2.5, "-2.5"}, {1766449123.456789, "1766449123.456789"},
      {1e-300, "1e-300"}, {1e300, "1e+300"}};
  for (const auto& [value, text] : cases) {
    GamePlayerPrefs::SetDouble(GamePlayerPrefs::ALL_TIME_PLAY, value);
    EXPECT_EQ(prefs().getString(GamePlayerPrefs::ALL_TIME_PLAY), text);
  }
}

TEST_F(GamePlayerPrefsTest, TextThatIsNotANumberReadsAsZeroNotTheDefault) {
  // The whole text has to be a decimal number within range. "1.5x" does not yield its leading 1.5,
  // "0x10" is not taken as 16, and "1e400" gives 0 rather than infinity.
  const std::vector<std::string> bad = {"", " ", "abc", "1,5", "1.5x", "x1.5", "0x10", "1e400", "-1e400",
                                        "1.5.2", "--1", "+-1", "+", "1 2"};
  for (const std::string& text : bad) {
    SCOPED_TRACE("'" + text + "'");
    prefs().setString(GamePlayerPrefs::FIRST_OPEN_TIME, text);
    // The default is 9, so a 0 shows that the key was found and its text refused. The default is
    // for a key that is absent.
    EXPECT_TRUE(sameDouble(GamePlayerPrefs::GetDouble(GamePlayerPrefs::FIRST_OPEN_TIME, 9), 0.0));
  }
  // White space around the number, a leading plus, and a missing digit on one side of the point
  // are accepted.
  const std::vector<std::pair<std::string, double>> good = {
      {" 2.5 ", 2.5}, {"+3", 3}, {"-2.5", -2.5}, {"1e3", 1000}, {".5", 0.5}, {"7.", 7}, {"\t12\n", 12}};
  for (const auto& [text, value] : good) {
    SCOPED_TRACE("'" + text + "'");
    prefs().setString(GamePlayerPrefs::FIRST_OPEN_TIME, text);
    EXPECT_EQ(GamePlayerPrefs::GetDouble(GamePlayerPrefs::FIRST_OPEN_TIME, 9), value);
  }
}

// Sets the C locale for the life of a scope.
class ScopedCLocale {
 public:
  // A null name asks for the current locale without changing it. The answer is copied into a
  // string because a later setlocale may overwrite the returned buffer.
  ScopedCLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {}
  ~ScopedCLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  // Not copyable, since each copy would restore the locale once more when it ends.
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;
  // Tries the names in order and stops at the first one installed. If none is, the result is false
  // and the locale stays as it was.
  bool setFirstOf(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      if (std::setlocale(LC_ALL, name)) return true;
    }
    return false;
  }

 private:
  std::string previous_;
};

// Shared by the two locale tests, so the C and the C++ settings are held to the same texts.
const std::vector<std::pair<double, std::string>> kLocaleCases = {
    {1.5, "1.5"}, {0.1, "0.1"}, {-2.5, "-2.5"}, {1766449123.456789, "1766449123.456789"}, {1e-300, "1e-300"}};

TEST_F(GamePlayerPrefsTest, NumbersIgnoreAGermanCLocale) {
  // Restores the old locale in its destructor, so leaving early through the skip or the assertion
  // below cannot affect later tests.
  ScopedCLocale locale;
  if (!locale.setFirstOf({"de_DE.UTF-8", "de_DE.utf8", "de_DE", "de_AT.UTF-8", "fr_FR.UTF-8"}))
    GTEST_SKIP() << "no locale with a decimal comma on this machine";
  // Makes sure that the decimal comma is really in force; otherwise the loop would pass without
  // proving anything.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  for (const auto& [value, text] : kLocaleCases) {
    GamePlayerPrefs::SetDouble(GamePlayerPrefs::PREF_INTERS_LAST_CLOSE_TIME, value);
    EXPECT_EQ(prefs().getString(GamePlayerPrefs::PREF_INTERS_LAST_CLOSE_TIME), text);
    EXPECT_EQ(GamePlayerPrefs::GetDouble(GamePlayerPrefs::PREF_INTERS_LAST_CLOSE_TIME, 0), value);
  }
  // Text in the locale's own form is not a stored number.
  prefs().setString(GamePlayerPrefs::PREF_INTERS_LAST_CLOSE_TIME, "2,5");
  // A parser that followed the locale would give 2.5, and one that stopped at the comma would give
  // 2.
  EXPECT_EQ(GamePlayerPrefs::GetDouble(GamePlayerPrefs::PREF_INTERS_LAST_CLOSE_TIME, 0), 0.0);
}

struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // Groups of three digits: a stream using this locale would write the integer 1766449123 as
  // 1.766.449.123.
  std::string do_grouping() const override { return "\3"; }
};

TEST_F(GamePlayerPrefsTest, NumbersIgnoreTheGlobalCppLocale) {
  // The new locale owns the facet and deletes it with its last user, so there is no matching
  // delete here.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  for (const auto& [value, text] : kLocaleCases) {
    GamePlayerPrefs::SetDouble(GamePlayerPrefs::SESSION_START_TIME, value);
    EXPECT_EQ(prefs().getString(GamePlayerPrefs::SESSION_START_TIME), text);
    EXPECT_EQ(GamePlayerPrefs::GetDouble(GamePlayerPrefs::SESSION_START_TIME, 0), value);
  }
  // The expectations in the loop do not leave the function, so this line is reached even when one
  // of them fails.
  std::locale::global(previous);
}

TEST_F(GamePlayerPrefsTest, EverySetterSavesAtOnce) {
  // Declared before the table because two of the lambdas below hold it by reference.
  const DateTime gift{638700000000000000, DateTimeKind::Utc};
  struct Case {
    const char* what;
    std::function<void()> set;
    std::string key;
    // Ints are stored as numbers, while doubles and dates are stored as text, so the JSON type is
    // compared as well.
    nlohmann::json onDisk;
    std::function<bool()> readsBack;
  };
  // Each case has a key of its own. A later setter therefore cannot overwrite an earlier value
  // before the second loop reads them all.
  const std::vector<Case> cases = {
      {"SetInt", [] { GamePlayerPrefs::SetInt(GamePlayerPrefs::IS_FIRST_OPEN, 1); }, GamePlayerPrefs::IS_FIRST_OPEN, 1,
       [] { return GamePlayerPrefs::GetInt(GamePlayerPrefs::IS_FIRST_OPEN, 0) == 1; }},
      {"SetString", [] { GamePlayerPrefs::SetString(GamePlayerPrefs::SPIN_STEP, "three"); }, GamePlayerPrefs::SPIN_STEP,
       "three", [] { return GamePlayerPrefs::GetString(GamePlayerPrefs::SPIN_STEP) == "three"; }},
      {"SetDouble", [] { GamePlayerPrefs::SetDouble(GamePlayerPrefs::PREF_WATCH_REWARD_TIME, 1766449123.456789); },
       GamePlayerPrefs::PREF_WATCH_REWARD_TIME, "1766449123.456789",
       [] { return GamePlayerPrefs::GetDouble(GamePlayerPrefs::PREF_WATCH_REWARD_TIME, 0) == 1766449123.456789; }},
      {"SetDate", [&] { GamePlayerPrefs::SetDate(GamePlayerPrefs::FIRST_DAILY_GIFT_DATE, gift); },
       GamePlayerPrefs::FIRST_DAILY_GIFT_DATE, std::to_string(gift.ToBinary()),
       [&] { return GamePlayerPrefs::GetDate(GamePlayerPrefs::FIRST_DAILY_GIFT_DATE) == gift; }},
      {"SaveOneSignalUserID", [] { GamePlayerPrefs::SaveOneSignalUserID("push-user-7"); },
       GamePlayerPrefs::PREF_ONE_SIGNAL_ID, "push-user-7",
       [] { return GamePlayerPrefs::GetOneSignalUserID() == "push-user-7"; }},
      {"SetIsSaveOneSignalID", [] { GamePlayerPrefs::SetIsSaveOneSignalID(true); },
       GamePlayerPrefs::PREF_IS_SAVE_ONE_SIGNAL_ID, 1, [] { return GamePlayerPrefs::IsSaveOneSignalID(); }},
      {"SaveAdsConfig", [] { GamePlayerPrefs::SaveAdsConfig(R"({"inters":[]})"); }, GamePlayerPrefs::PREF_ADS_CONFIG,
       R"({"inters":[]})", [] { return GamePlayerPrefs::GetAdsConfig() == R"({"inters":[]})"; }},
      {"SaveLocalize", [] { GamePlayerPrefs::SaveLocalize("vi"); }, GamePlayerPrefs::PREF_MY_LOCALIZE, "vi",
       [] { return GamePlayerPrefs::GetLocalize() == "vi"; }},
      {"CheckAppOpenCount", [] { GamePlayerPrefs::CheckAppOpenCount(); }, GamePlayerPrefs::APP_OPEN_COUNT, 1,
       [] { return GamePlayerPrefs::GetInt(GamePlayerPrefs::APP_OPEN_COUNT, 0) == 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set();
    // Read straight after the setter, with no save call and no shutdown in between that could
    // write the value.
    const nlohmann::json disk = savedOnDisk();
    // Stops here when the key is absent, because disk is const and indexing it with a missing key
    // is undefined.
    ASSERT_TRUE(disk.contains(c.key));
    EXPECT_EQ(disk[c.key], c.onDisk);
  }
  restart();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(c.readsBack());
  }
}

TEST_F(GamePlayerPrefsTest, OneSignalFlagIsSetWhenAboveZero) {
  // The -1 row sets "above zero" apart from "not zero".
  const std::vector<std::pair<int32_t, bool>> cases = {{0, false}, {1, true}, {5, true}, {-1, false}};
  for (const auto& [stored, flag] : cases) {
    prefs().setInt(GamePlayerPrefs::PREF_IS_SAVE_ONE_SIGNAL_ID, stored);
    EXPECT_EQ(GamePlayerPrefs::IsSaveOneSignalID(), flag) << stored;
  }
  GamePlayerPrefs::SetIsSaveOneSignalID(false);
  // The default -7 proves that a 0 was really written and the key not merely left out.
  EXPECT_EQ(prefs().getInt(GamePlayerPrefs::PREF_IS_SAVE_ONE_SIGNAL_ID, -7), 0);
}

TEST_F(GamePlayerPrefsTest, AppOpenCountCountsAndStopsAtTheLargestInt) {
  for (int i = 0; i < 3; ++i) GamePlayerPrefs::CheckAppOpenCount();
  EXPECT_EQ(GamePlayerPrefs::GetInt(GamePlayerPrefs::APP_OPEN_COUNT), 3);
  // One more open at the largest int would overflow, so the count has to stay at 2147483647.
  GamePlayerPrefs::SetInt(GamePlayerPrefs::APP_OPEN_COUNT, std::numeric_limits<int32_t>::max());
  GamePlayerPrefs::CheckAppOpenCount();
  EXPECT_EQ(GamePlayerPrefs::GetInt(GamePlayerPrefs::APP_OPEN_COUNT), std::numeric_limits<int32_t>::max());
}

TEST_F(GamePlayerPrefsTest, DatesKeepTicksAndKindAcrossARestart) {
  // Tick 0 and MAX_TICKS with each of the three kinds, plus a date in between whose last digits
  // would be lost in a double.
  const std::vector<DateTime> dates = {
      {0, DateTimeKind::Unspecified},           {0, DateTimeKind::Utc},
      {0, DateTimeKind::Local},                 {638700123456789012, DateTimeKind::Utc},
      {638700123456789012, DateTimeKind::Local}, {638700123456789012, DateTimeKind::Unspecified},
      {DateTime::MAX_TICKS, DateTimeKind::Utc},  {DateTime::MAX_TICKS, DateTimeKind::Local},
      {DateTime::MAX_TICKS, DateTimeKind::Unspecified}};
  for (size_t i = 0; i < dates.size(); ++i) {
    GamePlayerPrefs::SetDate("date_" + std::to_string(i), dates[i]);
    EXPECT_EQ(GamePlayerPrefs::GetDate("date_" + std::to_string(i)), dates[i]) << i;
  }
  restart();
  for (size_t i = 0; i < dates.size(); ++i) {
    EXPECT_EQ(GamePlayerPrefs::GetDate("date_" + std::to_string(i)), dates[i]) << i;
  }
}

TEST_F(GamePlayerPrefsTest, DatesAreStoredInThePackedForm) {
  // 2000-01-01 00:00:00: the numbers .NET's ToBinary writes for Utc and
  // Unspecified; Local keeps its own ticks under kind bits 2.
  const int64_t ticks = 630822816000000000;
  GamePlayerPrefs::SetDate(GamePlayerPrefs::LAST_DAILY_GIFT_DATE, {ticks, DateTimeKind::Utc});
  // Utc sets bit 62: 630822816000000000 + 4611686018427387904 = 5242508834427387904.
  EXPECT_EQ(prefs().getString(GamePlayerPrefs::LAST_DAILY_GIFT_DATE), "5242508834427387904");
  GamePlayerPrefs::SetDate(GamePlayerPrefs::LAST_DAILY_GIFT_DATE, {ticks, DateTimeKind::Unspecified});
  // Unspecified has kind bits 0, so the text is simply the ticks.
  EXPECT_EQ(prefs().getString(GamePlayerPrefs::LAST_DAILY_GIFT_DATE), "630822816000000000");
  GamePlayerPrefs::SetDate(GamePlayerPrefs::LAST_DAILY_GIFT_DATE, {ticks, DateTimeKind::Local});
  // Local sets the sign bit: 630822816000000000 - 9223372036854775808 = -8592549220854775808.
  EXPECT_EQ(prefs().getString(GamePlayerPrefs::LAST_DAILY_GIFT_DATE), "-8592549220854775808");
}

TEST_F(GamePlayerPrefsTest, DateTextThatIsNotAPackedDateReadsAsNone) {
  // The twenty nines do not fit into 64 bits. The last text does fit, but it is 2^62 - 1, which
  // means kind Unspecified with ticks beyond the last date.
  for (const char* text : {"", "abc", "12x", "1.5", "99999999999999999999", "4611686018427387903"}) {
    SCOPED_TRACE(text);
    prefs().setString(GamePlayerPrefs::REDUCE_HINT_EXPIRE, text);
    EXPECT_FALSE(GamePlayerPrefs::GetDate(GamePlayerPrefs::REDUCE_HINT_EXPIRE).has_value());
  }
  // A key holding a number instead of text reads as the packed form 0.
  prefs().setInt(GamePlayerPrefs::REDUCE_HINT_EXPIRE, 5);
  // This differs from unreadable text, which gives no date: here a valid date with 0 ticks comes
  // back.
  EXPECT_EQ(GamePlayerPrefs::GetDate(GamePlayerPrefs::REDUCE_HINT_EXPIRE), (DateTime{0, DateTimeKind::Unspecified}));
}

TEST_F(GamePlayerPrefsTest, DateOutOfRangeIsNotStored) {
  // One tick above the range here and one below it on the next line; both calls must leave the key
  // absent.
  GamePlayerPrefs::SetDate(GamePlayerPrefs::REDUCE_HELP_EXPIRE, {DateTime::MAX_TICKS + 1, DateTimeKind::Utc});
  GamePlayerPrefs::SetDate(GamePlayerPrefs::REDUCE_HELP_EXPIRE, {-1, DateTimeKind::Utc});
  EXPECT_FALSE(prefs().hasKey(GamePlayerPrefs::REDUCE_HELP_EXPIRE));
  EXPECT_FALSE(GamePlayerPrefs::GetDate(GamePlayerPrefs::REDUCE_HELP_EXPIRE).has_value());
}

// A World without a preference store: setters do nothing, getters answer defaults.
class GamePlayerPrefsWithoutStore : public test::WorldFixture {};

TEST_F(GamePlayerPrefsWithoutStore, AnswersDefaultsAndIgnoresWrites) {
  // States the premise of the test: were a store present, the reads below would find the written
  // values.
  ASSERT_EQ(world().service<engine::PrefStore>(), nullptr);
  GamePlayerPrefs::SetInt("k", 3);
  GamePlayerPrefs::SetString("k", "v");
  GamePlayerPrefs::SetDouble("k", 1.5);
  GamePlayerPrefs::SetDate("k", {1, DateTimeKind::Utc});
  GamePlayerPrefs::SaveLocalize("vi");
  // Without a store the count has nowhere to go, so it still reads 0 at the end.
  GamePlayerPrefs::CheckAppOpenCount();
  EXPECT_EQ(GamePlayerPrefs::GetInt("k", 4), 4);
  EXPECT_EQ(GamePlayerPrefs::GetString("k", "d"), "d");
  EXPECT_EQ(GamePlayerPrefs::GetDouble("k", 2.5), 2.5);
  EXPECT_FALSE(GamePlayerPrefs::GetDate("k").has_value());
  EXPECT_EQ(GamePlayerPrefs::GetLocalize(), "en");
  EXPECT_EQ(GamePlayerPrefs::GetInt(GamePlayerPrefs::APP_OPEN_COUNT), 0);
}

}  // namespace
