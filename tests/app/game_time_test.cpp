/*
 * Follows the stored play-time total and the session count through starts, pauses, kills and quits
 * on a virtual clock. The fixture puts lambdas into two report hooks, so a test can compare what
 * was reported with what the preferences hold. A start opens a stretch of play, running frames
 * lengthens it, and a pause or quit adds it to the stored total. Rebooting the engine keeps the
 * data folder, so a later start carries on from the values of the earlier one.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "analytics/analytics_services.h"
#include "analytics/game_player_prefs.h"
#include "analytics/kx_game_log.h"
#include "app/game_time.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "gameplay/game_reports.h"
#include "gameplay/game_utils.h"
#include "platform/analytics_client.h"
#include "tests/support/engine_fixture.h"
#include "utils/constants.h"
#include "utils/my_utils.h"

namespace app_test {
namespace {

using ink::GamePlayerPrefs;
using ink::GameTime;
using ink::GameUtils;

class GameTimeTest : public test::EngineFixture {
 protected:
  GameTimeTest() {
    // The hooks are static and outlast a reboot, so the reports of several starts gather in one
    // vector: two starts leave {1, 2}.
    ink::GameReports::LogProperty_SessionCount = [this](int n) { sessionReports.push_back(n); };
    ink::GameReports::LogProperty_TimePlayed = [this](float t) { timeReports.push_back(t); };
  }

  // What the start-up scene does at every start.
  GameTime& startApp() {
    GameUtils::CountSession();
    GameTime* time = GameTime::getInstance();
    EXPECT_NE(time, nullptr);
    time->LogTimeStart();
    return *time;
  }
  // The app is killed (no quit hook) and started again on the same data folder.
  void kill() {
    // A killed app reaches no hook: forget the instance before the engine
    // goes, so its quit hook has nothing to add.
    if (GameTime* t = GameTime::instance.get()) world().destroyImmediate(t->gameObject());
    // The old world is gone after this, so a GameTime reference from an earlier startApp() must
    // not be used any more.
    boot(defaultOptions());
  }
  engine::PrefStore& prefs() { return *world().service<engine::PrefStore>(); }
  // The cast is unchecked: it relies on the fixture's world running on a virtual clock.
  engine::VirtualClock& clock() { return static_cast<engine::VirtualClock&>(world().clock()); }
  // The app in the background for `seconds` of real time.
  void background(double seconds) {
    world().notifyPause(true);
    clock().advance(seconds);
    world().notifyPause(false);
  }
  // The fallback of -1 tells a total that was never stored from a stored zero.
  double playTime() { return GamePlayerPrefs::GetDouble(GamePlayerPrefs::ALL_TIME_PLAY, -1); }

  ink::ScopedGameReports scopedReports_;
  std::vector<int> sessionReports;
  std::vector<float> timeReports;
};

TEST_F(GameTimeTest, FirstAndSecondStart) {
  // Wall time is read on both sides of the start, so the stored first-open time can be bounded
  // without a fixed value.
  const double before = ink::MyUtils::GetCurrentTimeInSeconds();
  startApp();
  const double after = ink::MyUtils::GetCurrentTimeInSeconds();
  EXPECT_EQ(GameUtils::GetSessionCount(), 1);
  EXPECT_TRUE(GameUtils::IsFirstSession());
  EXPECT_EQ(prefs().getInt("is_first_open"), 1);
  const double firstOpen = GamePlayerPrefs::GetDouble("time_first_open", 0);
  EXPECT_EQ(firstOpen, GamePlayerPrefs::GetDouble("time_session_start", 0));
  EXPECT_GE(firstOpen, before);
  EXPECT_LE(firstOpen, after);
  EXPECT_EQ(sessionReports, std::vector<int>{1});
  EXPECT_EQ(timeReports, std::vector<float>{0.0f});

  kill();
  startApp();
  EXPECT_EQ(GameUtils::GetSessionCount(), 2);
  EXPECT_FALSE(GameUtils::IsFirstSession());
  EXPECT_EQ(GamePlayerPrefs::GetDouble("time_first_open", 0), firstOpen);
  EXPECT_GE(GamePlayerPrefs::GetDouble("time_session_start", 0), firstOpen);
  EXPECT_EQ(sessionReports, (std::vector<int>{1, 2}));
}

TEST_F(GameTimeTest, TimeInTheBackgroundDoesNotCount) {
  // Stored before the start, because startApp() reports the total it finds at once.
  GamePlayerPrefs::SetDouble(GamePlayerPrefs::ALL_TIME_PLAY, 100);
  ink::ScopedTestMode debugLog(true);
  startApp();
  EXPECT_EQ(timeReports, std::vector<float>{100.0f});

  runFor(30);
  background(10 * 60);
  EXPECT_NEAR(playTime(), 130, 1e-6);
  runFor(20);
  world().notifyPause(true);
  EXPECT_NEAR(playTime(), 150, 1e-6);
  // The three reports are 100 at the start, 130 at the first pause and 150 at the second; the
  // resume sends none.
  ASSERT_EQ(timeReports.size(), 3u);
  EXPECT_NEAR(timeReports[2], 150.0f, 1e-3f);
  std::vector<std::string> lines;
  // 15 is the length of the prefix, so only the number is left; the two pauses log one line each.
  for (const engine::ConsoleLine& line : console().lines())
    if (line.text.starts_with("New time play: ")) lines.push_back(line.text.substr(15));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NEAR(std::stod(lines[1]), 150, 1e-6) << lines[1];
}

TEST_F(GameTimeTest, EachStretchCountsOnce) {
  startApp();
  runFor(30);
  // A resume without a pause (some platforms send one at start) loses nothing.
  world().notifyPause(false);
  // 30 + 10 = 40: had the stray resume restarted the stretch, only 10 would be stored.
  runFor(10);
  world().notifyPause(true);
  EXPECT_NEAR(playTime(), 40, 1e-6);
  // A second pause, and a quit while still in the background, add nothing.
  clock().advance(600);
  world().notifyPause(true);
  world().notifyQuit();
  EXPECT_NEAR(playTime(), 40, 1e-6);

  // A quit in the foreground adds its stretch; the engine going down sends it.
  boot(defaultOptions());
  startApp();
  runFor(5);
  // Not kill(), which would remove the keeper first: here its quit hook has to run and add 5 to
  // the stored 40.
  boot(defaultOptions());
  EXPECT_NEAR(playTime(), 45, 1e-6);
}

TEST_F(GameTimeTest, AStoredTotalThatIsNotANumberCountsAsZero) {
  // Text that is no number, nothing at all, two words that strtod accepts as doubles, and a
  // negative number: each has to give 0 + 2 = 2.
  for (const char* stored : {"abc", "", "nan", "inf", "-20"}) {
    SCOPED_TRACE(stored);
    kill();
    // Written between the kill and the start, so the old keeper cannot overwrite it and the new
    // one reads it.
    prefs().setString(GamePlayerPrefs::ALL_TIME_PLAY, stored);
    startApp();
    runFor(2);
    world().notifyPause(true);
    EXPECT_NEAR(playTime(), 2, 1e-6);
  }
}

TEST_F(GameTimeTest, OneKeeperAcrossScenes) {
  GameTime* time = GameTime::getInstance();
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->gameObject().name(), "GameTime");
  EXPECT_EQ(time->gameObject().scene(), engine::kPersistentScene);
  EXPECT_EQ(GameTime::getInstance(), time);
}

TEST_F(GameTimeTest, WithoutHooksTheCountAndTheTotalAreUserProperties) {
  // Drops the fixture's lambdas, so the reports take their default way to the analytics client.
  ink::GameReports::Reset();
  startApp();
  auto properties = [] { return ink::AnalyticsServices::Current()->analytics()->userProperties(); };
  EXPECT_EQ(properties()["session_count"], "1");
  EXPECT_EQ(properties()["time_played"], "0");
  runFor(30);
  world().notifyPause(true);
  EXPECT_EQ(properties()["time_played"], "30");
  ink::KXGameLog::Flush();
}

}  // namespace
}  // namespace app_test
