/*
 * Sends level events, properties and status records through the game's logging calls and reads
 * back what reached the analytics client: the lines of events.jsonl and the user properties. Level
 * events pass through KXGameLog's queue, so the tests flush before they read the file. Property
 * calls and Tracker records are read back without a flush. The queue and the list of last events
 * are static and outlive a test, which is why the fixture empties them.
 */
#include "analytics/game_log.h"

#include <gtest/gtest.h>

#include "analytics/game_log_records.h"
#include "analytics/game_player_prefs.h"
#include "analytics/kx_game_log.h"
#include "analytics/tracker.h"
#include "platform/analytics_client.h"
#include "tests/analytics/bridge_fixture.h"

namespace ink {
namespace {

class GameLogTest : public test::BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    // Flushed before clearing, because an event still queued could put its name back on the list
    // afterwards.
    KXGameLog::Flush();
    KXGameLog::ClearLastEvents();
  }
  void TearDown() override {
    // Queued events are finished while the engine and its settings are still in place.
    KXGameLog::Flush();
    BridgeFixture::TearDown();
  }

  std::map<std::string, std::string> userProperties() {
    return AnalyticsServices::Current()->analytics()->userProperties();
  }

  // Keeps the order of the file, so an index here follows the order in which the events were
  // recorded.
  std::vector<nlohmann::json> eventsNamed(const std::string& name) {
    std::vector<nlohmann::json> out;
    for (auto& e : analyticsEvents()) {
      if (e["name"] == name) out.push_back(e);
    }
    return out;
  }
};

TEST_F(GameLogTest, LevelStartCarriesTheLevelsAndReportsTheUnlockedOne) {
  // The unlocked level is not an argument of the call; it is read from this preference, so it is
  // stored first.
  GamePlayerPrefs::SetInt("unlock_lv", 7);
  GameLog::LogEvent_LevelStart(5);
  KXGameLog::Flush();

  const auto events = eventsNamed("lv_start");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["params"], nlohmann::json::parse(R"([
      {"name": "lv_cur", "type": "int", "value": 5},
      {"name": "lv_max", "type": "int", "value": 115},
      {"name": "lv_unlock", "type": "int", "value": 7}])"));
  // The same call also sets the user property, as text.
  EXPECT_EQ(userProperties()["lv_unlock"], "7");
}

TEST_F(GameLogTest, LevelCompleteRoundsTheWidenedTimeTiesToEven) {
  ScopedTestMode on(true);
  struct Row {
    // Scaling in float would spoil the rounding: 9.95f is 9.9499998092, but ten times that in
    // float becomes 99.5, a false tie that would round to 10 instead of 9.9.
    float seconds;
    // A double, so the file must hold 12.2 itself and not 12.2f widened to 12.1999998.
    double sent;
    // The logged text drops a zero fraction, so 3.0 is written as 3.
    const char* line;
  };
  // The float's exact value decides, not its shortest text.
  const Row rows[] = {
      {12.25f, 12.2, "lv_complete - time_in_level:12.2"},  // exact midpoint: to the even digit
      {2.25f, 2.2, "lv_complete - time_in_level:2.2"},
      {2.35f, 2.3, "lv_complete - time_in_level:2.3"},    // 2.3499999046...
      {9.95f, 9.9, "lv_complete - time_in_level:9.9"},    // 9.9499998092...
      {1.45f, 1.5, "lv_complete - time_in_level:1.5"},    // 1.4500000476...
      {0.05f, 0.1, "lv_complete - time_in_level:0.1"},    // 0.0500000007...
      {0.15f, 0.2, "lv_complete - time_in_level:0.2"},    // 0.1500000059...
      {1.26f, 1.3, "lv_complete - time_in_level:1.3"},
      {3.0f, 3.0, "lv_complete - time_in_level:3"},
      {61.04f, 61.0, "lv_complete - time_in_level:61"},
  };
  GamePlayerPrefs::SetInt("unlock_lv", 9);
  for (size_t i = 0; i < std::size(rows); ++i) {
    GameLog::LogEvent_LevelComplete(static_cast<int>(i) + 1, i % 2 == 0, rows[i].seconds, 4);
    // Flushed after each call, so that events[i] belongs to rows[i] below.
    KXGameLog::Flush();
  }

  const auto events = eventsNamed("lv_complete");
  ASSERT_EQ(events.size(), std::size(rows));
  const auto info = linesOf(engine::LogLevel::Info);
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto& params = events[i]["params"];
    ASSERT_EQ(params.size(), 6u);
    const char* names[] = {"lv_cur", "lv_max", "lv_unlock", "use_hint", "time_in_level", "count_draw"};
    for (size_t p = 0; p < 6; ++p) EXPECT_EQ(params[p]["name"], names[p]);
    EXPECT_EQ(params[0]["value"], static_cast<int>(i) + 1);
    EXPECT_EQ(params[2]["value"], 9);
    // The bool argument is sent as the int 1 or 0, and it alternates from row to row.
    EXPECT_EQ(params[3], nlohmann::json({{"name", "use_hint"}, {"type", "int"}, {"value", i % 2 == 0 ? 1 : 0}}));
    EXPECT_EQ(params[4]["type"], "float");
    EXPECT_EQ(params[4]["value"].get<double>(), rows[i].sent) << rows[i].seconds;
    // The texts in the table are all different, so each must occur exactly once.
    EXPECT_EQ(std::count(info.begin(), info.end(), rows[i].line), 1) << rows[i].line;
  }
}

TEST_F(GameLogTest, PropertiesAreSetAsText) {
  GameLog::LogProperty_CurLevel(12);
  GameLog::LogProperty_UnlockLevel(13);
  GameLog::LogProperty_SessionCount(3);
  // 125.5 is exact in a float, so no rounding enters the expected text.
  GameLog::LogProperty_TimePlayed(125.5f);
  const auto properties = userProperties();
  EXPECT_EQ(properties.at("lv_cur"), "12");
  EXPECT_EQ(properties.at("lv_unlock"), "13");
  EXPECT_EQ(properties.at("session_count"), "3");
  EXPECT_EQ(properties.at("time_played"), "125.5");
}

TEST_F(GameLogTest, AnAdvertStatusRecordSendsItsSetFieldsByName) {
  auto& tracker = world().createObject("Tracker").addComponent<TrackerController>();
  runFrames(1);
  // The tracker may need several frames to become ready, so frames run until the flag holds, and
  // the test stops if it does not.
  ASSERT_TRUE(pumpUntil([&] { return tracker.firebaseIsReady; }));

  Feature_AD_STATUS status;
  status.status_Ad_position = "hint_by_ads";
  status.status_result = Feature_AD_STATUS::STATUS_RESULT::_succeed;
  status.status_internet = Feature_AD_STATUS::STATUS_INTERNET::_no;
  // An empty text still counts as set and is sent, whereas fields left untouched do not appear in
  // the event at all.
  status.level_playing = "";
  Tracker::LogEvent(status);
  Feature_LEVEL_STATUS level;
  level.action_name = Feature_LEVEL_STATUS::ACTION_NAME::_finish;
  level.use_help = Feature_LEVEL_STATUS::USE_HELP::_yes;
  level.level = "12";
  // Enum values go out under their spelled names, leading underscore included, and in the order of
  // the expected list, not that of the assignments above.
  Tracker::LogEvent(level);

  const auto ad = eventsNamed("ad_status");
  ASSERT_EQ(ad.size(), 1u);
  EXPECT_EQ(ad[0]["params"], nlohmann::json::parse(R"([
      {"name": "status_Ad_position", "type": "text", "value": "hint_by_ads"},
      {"name": "status_result", "type": "text", "value": "_succeed"},
      {"name": "status_internet", "type": "text", "value": "_no"},
      {"name": "level_playing", "type": "text", "value": ""}])"));
  const auto lv = eventsNamed("level_status");
  ASSERT_EQ(lv.size(), 1u);
  EXPECT_EQ(lv[0]["params"], nlohmann::json::parse(R"([
      {"name": "action_name", "type": "text", "value": "_finish"},
      {"name": "use_help", "type": "text", "value": "_yes"},
      {"name": "level", "type": "text", "value": "12"}])"));
}

}  // namespace
}  // namespace ink
