/*
 * Checks how level progress, tutorial flags, hint credits and the shuffled extra levels are
 * stored, reported and read back after a restart. Tests seed the preference store, go through
 * GameDataManager or GameUtils, then compare the manager's fields with the live store and with a
 * fresh dump of the files. Seeds go in before a boot's first getInstance, because the manager it
 * returns already holds the loaded values. One fixture swaps the static report hooks for a
 * recorder; the other leaves them unset and follows the events into the analytics file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analytics/analytics_services.h"
#include "analytics/kx_game_log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "gameplay/game_data_manager.h"
#include "gameplay/game_reports.h"
#include "gameplay/game_utils.h"
#include "platform/analytics_client.h"
#include "tests/support/engine_fixture.h"
#include "utils/constants.h"
#include "utils/my_utils.h"
#include "utils/notification_center.h"
#include "utils/notification_key.h"

namespace gameplay_test {
namespace {

using ink::GameDataManager;
using ink::GameReports;
using ink::GameUtils;

// Everything the progression store reports, as one line each.
struct ReportLog {
  // The four hooks share one list, so a test can check the order between different kinds of
  // report.
  std::vector<std::string> lines;
  // The hooks are static and capture this, so the log must stay at its address while they can
  // fire. A copy would receive nothing, as the hooks would still write to the original.
  ReportLog() {
    GameReports::LogProperty_CurLevel = [this](int l) { lines.push_back("lv_cur=" + std::to_string(l)); };
    GameReports::LogProperty_UnlockLevel = [this](int l) { lines.push_back("lv_unlock=" + std::to_string(l)); };
    GameReports::LogEvent_LevelStart = [this](int l) { lines.push_back("lv_start " + std::to_string(l)); };
    GameReports::LogEvent_LevelComplete = [this](int l, bool hint, float t, int draws) {
      lines.push_back("lv_complete " + std::to_string(l) + " " + (hint ? "hint" : "-") + " " + ink::ToLogText(t) + " " +
                      std::to_string(draws));
    };
  }
  // Hands over the lines and leaves the log empty, so a result covers just what was reported since
  // the previous take.
  std::vector<std::string> take() { return std::exchange(lines, {}); }
};

// Receives OnHintChange and remembers who sent it.
class HintListener : public engine::Component, public ink::NotificationObserver {
 public:
  // The handler is set in the constructor, before awake subscribes the component, so no
  // notification can arrive without one.
  HintListener() {
    SetNotificationHandler(ink::NotificationKey::OnHintChange,
                           [this](const Notification& n) { senders.push_back(n.sender.get()); });
  }
  // Kept for comparing identity and count; the pointers are not followed, so they may outlive the
  // sender.
  std::vector<engine::Component*> senders;

 protected:
  void awake() override {
    ink::NotificationCenter::DefaultCenter()->AddObserver(this, ink::NotificationKey::OnHintChange);
  }
};

class ProgressionTest : public test::EngineFixture {
 protected:
  void SetUp() override { ink::RegisterGameDataManager(world().registry()); }

  // The app is killed and started again on the same data folder.
  void restart() {
    // Booting replaces the world, and the new registry has to learn about GameDataManager again.
    // Pointers and references from before the call belong to the old world, so tests fetch the
    // manager anew.
    boot(defaultOptions());
    ink::RegisterGameDataManager(world().registry());
  }
  // Looks the service up on each call, so it still gives the right store after a restart.
  engine::PrefStore& prefs() { return *world().service<engine::PrefStore>(); }
  // What a new store reads from disk right now, i.e. what survives a kill.
  nlohmann::json onDisk() {
    // Reads the files in the data folder instead of asking the running store, so a value that was
    // set but not yet written would be missing here.
    engine::PrefDump dump = engine::dumpPrefsAsJson(dataDir() / "prefs");
    EXPECT_TRUE(dump.ok) << dump.error;
    return nlohmann::json::parse(dump.json);
  }
  // The pass is kept as JSON text inside a string preference. Parsing throws on other content, so
  // call this after GetRandomLevel has stored a pass.
  std::vector<int> storedList() {
    return nlohmann::json::parse(prefs().getString(GameDataManager::PREF_MIXED_LEVEL)).get<std::vector<int>>();
  }
  // Writes the keys directly, past the checks in GameUtils, which makes contradictory pairs such
  // as 9 and 4 possible.
  void startAt(int cur, int unlock) {
    prefs().setInt("cur_lv", cur);
    prefs().setInt("unlock_lv", unlock);
  }
  // Takes the list by value so that sorting leaves the caller's order alone. Equality with
  // 1..MAX_LEVEL rules out gaps, duplicates and out-of-range levels in one comparison.
  static bool isFullPass(std::vector<int> list) {
    std::vector<int> all(static_cast<size_t>(ink::Constants::MAX_LEVEL));
    std::iota(all.begin(), all.end(), 1);
    std::sort(list.begin(), list.end());
    return list == all;
  }

  // Must stay declared before reports_: members are built in order and destroyed in reverse, so
  // this scope encloses the whole time the recorder's hooks are installed.
  ink::ScopedGameReports scopedReports_;
  ReportLog reports_;
};

TEST_F(ProgressionTest, FirstRunStartsAtLevelOneWithTheTutorials) {
  GameDataManager* data = GameDataManager::getInstance();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->gameObject().name(), "GameDataManager");
  EXPECT_EQ(data->gameObject().scene(), engine::kPersistentScene);
  EXPECT_EQ(GameDataManager::getInstance(), data);
  EXPECT_EQ(data->m_CurLevel, 1);
  EXPECT_EQ(data->m_NumberHint, 0);
  EXPECT_EQ(GameUtils::GetUnlockLevel(), 1);
  EXPECT_FALSE(GameUtils::IsFinishTut_Play());
  EXPECT_FALSE(GameUtils::IsFinishTut_UseHint());
  // Reading the defaults stores nothing.
  EXPECT_FALSE(prefs().hasKey("cur_lv"));
  EXPECT_FALSE(prefs().hasKey("unlock_lv"));
}

// Winning level 5 stores 6 at once while m_CurLevel stays 5 until the player moves on. The restart
// therefore loads 6, and NextLevel then stores 7 without a win, which leaves unlock_lv at 6.
TEST_F(ProgressionTest, AWinIsStoredBeforeNextAndARestartResumesThere) {
  startAt(5, 5);
  GameDataManager* data = GameDataManager::getInstance();
  ASSERT_EQ(data->m_CurLevel, 5);
  // Drops whatever loading reported, so the comparison below starts from an empty log.
  reports_.take();

  data->OnLevelStart();
  data->OnLevelComplete(true, 12.5f, 3);
  EXPECT_EQ(data->m_CurLevel, 5);
  // Both stored values are reported before the completion, which still names the level just
  // played, 5, and not the new one.
  EXPECT_EQ(reports_.take(),
            (std::vector<std::string>{"lv_start 5", "lv_unlock=6", "lv_cur=6", "lv_complete 5 hint 12.5 3"}));
  EXPECT_EQ(onDisk()["cur_lv"], 6);
  EXPECT_EQ(onDisk()["unlock_lv"], 6);

  restart();  // before Next was pressed
  data = GameDataManager::getInstance();
  EXPECT_EQ(data->m_CurLevel, 6);

  data->NextLevel();
  EXPECT_EQ(data->m_CurLevel, 7);
  EXPECT_EQ(onDisk()["cur_lv"], 7);
  EXPECT_EQ(onDisk()["unlock_lv"], 6);
}

TEST_F(ProgressionTest, ACurrentLevelAboveTheUnlockedOneIsCorrectedDown) {
  startAt(9, 4);
  reports_.take();
  // This read has side effects: with 9 stored against 4 unlocked it returns 4, writes 4 back and
  // reports both values.
  EXPECT_EQ(GameUtils::GetCurLevel(), 4);
  EXPECT_EQ(reports_.take(), (std::vector<std::string>{"lv_unlock=4", "lv_cur=4"}));
  EXPECT_EQ(onDisk()["cur_lv"], 4);
  EXPECT_EQ(GameDataManager::getInstance()->m_CurLevel, 4);
}

TEST_F(ProgressionTest, TheUnlockedLevelOnlyGrows) {
  startAt(1, 7);
  reports_.take();
  // 7 equals the stored value and counts as not higher, so neither a write nor a report may
  // follow.
  for (int notHigher : {7, 3, 0, -2}) {
    GameUtils::SaveUnlockLevel(notHigher);
    EXPECT_EQ(prefs().getInt("unlock_lv"), 7) << notHigher;
  }
  EXPECT_TRUE(reports_.take().empty());
  GameUtils::SaveUnlockLevel(8);
  EXPECT_EQ(onDisk()["unlock_lv"], 8);
  EXPECT_EQ(reports_.take(), (std::vector<std::string>{"lv_unlock=8"}));
}

// Covers the lower bound: 0 and -3 become 1, while a valid 4 is left as it is.
TEST_F(ProgressionTest, NormalizeRaisesANonPositiveLevelToOne) {
  GameDataManager* data = GameDataManager::getInstance();
  for (int level : {0, -3}) {
    data->m_CurLevel = level;
    data->Normalize();
    EXPECT_EQ(data->m_CurLevel, 1);
  }
  data->m_CurLevel = 4;
  data->Normalize();
  EXPECT_EQ(data->m_CurLevel, 4);
}

// The two flags are independent keys. Each restart comes straight after a setter, so the setter
// itself has to get the value to disk.
TEST_F(ProgressionTest, TutorialFlagsSurviveAKill) {
  GameUtils::SetIsFinishTut_Play();
  EXPECT_EQ(onDisk()["finish_tut_play"], 1);
  EXPECT_TRUE(GameUtils::IsFinishTut_Play());
  EXPECT_FALSE(GameUtils::IsFinishTut_UseHint());

  restart();
  EXPECT_TRUE(GameUtils::IsFinishTut_Play());
  EXPECT_FALSE(GameUtils::IsFinishTut_UseHint());
  GameUtils::SetIsFinishTut_UseHint();
  restart();
  EXPECT_TRUE(GameUtils::IsFinishTut_UseHint());
}

TEST_F(ProgressionTest, HintCreditsAreStoredNotifiedAndKept) {
  GameDataManager* data = GameDataManager::getInstance();
  // Added before the first change so that the refused spend below can be shown to send nothing.
  auto& listener = world().createObject("HintLabel").addComponent<HintListener>();

  EXPECT_FALSE(data->SpendHint(1));
  EXPECT_FALSE(prefs().hasKey("hint"));
  EXPECT_TRUE(listener.senders.empty());

  EXPECT_EQ(data->AddHints(3), 3);
  EXPECT_EQ(data->m_NumberHint, 3);
  EXPECT_EQ(onDisk()["hint"], 3);
  EXPECT_EQ(listener.senders, (std::vector<engine::Component*>{data}));

  // With 3 credits a request for 4 is refused whole, then 2 are spent, leaving 1. The listener
  // ends at two entries: one for the add and one for the successful spend.
  EXPECT_FALSE(data->SpendHint(4));
  EXPECT_TRUE(data->SpendHint(2));
  EXPECT_EQ(data->m_NumberHint, 1);
  EXPECT_EQ(listener.senders.size(), 2u);

  restart();
  data = GameDataManager::getInstance();
  EXPECT_EQ(data->m_NumberHint, 1);
  // The stored count rules: a change behind the store's back is read again.
  prefs().setInt("hint", 5);
  EXPECT_EQ(data->GetHints(), 5);
  EXPECT_EQ(data->m_NumberHint, 5);
  // Credits never go below zero.
  EXPECT_EQ(data->AddHints(-8), 0);
  EXPECT_EQ(prefs().getInt("hint"), 0);
}

TEST_F(ProgressionTest, WinningTheLastLevelLeadsIntoAShuffledPassThatRunsAcrossRestarts) {
  startAt(ink::Constants::MAX_LEVEL, ink::Constants::MAX_LEVEL);
  GameDataManager* data = GameDataManager::getInstance();
  data->OnLevelComplete(false, 30.0f, 1);
  EXPECT_EQ(onDisk()["unlock_lv"], 116);
  data->NextLevel();
  ASSERT_EQ(data->m_CurLevel, 116);

  std::mt19937 rng(7);
  // A fixed seed makes the shuffle repeatable, so the order can be worked out independently below.
  data->SetRandomRange(ink::MyUtils::RangeOf(rng));
  const int first = data->GetRandomLevel();
  const std::vector<int> pass = storedList();
  ASSERT_TRUE(isFullPass(pass));
  // The order is the game's own mix of 1..115 with the same draws.
  std::vector<int> expected(static_cast<size_t>(ink::Constants::MAX_LEVEL));
  std::iota(expected.begin(), expected.end(), 1);
  // A second generator with the same seed is needed because rng has already been advanced by the
  // shuffle.
  std::mt19937 same(7);
  ink::MyUtils::MixRandom(expected, same);
  EXPECT_EQ(pass, expected);
  EXPECT_EQ(first, pass[0]);
  // The cursor is the index of the next entry to play, so it is 1 once entry 0 has been handed
  // out.
  EXPECT_EQ(onDisk()["cur_random_level"], 1);
  EXPECT_EQ(nlohmann::json::parse(onDisk()["mixed_level"].get<std::string>()), nlohmann::json(pass));

  // Level 117 after a restart plays the second entry of the same pass.
  restart();
  data = GameDataManager::getInstance();
  EXPECT_EQ(data->m_CurLevel, 116);
  // No random range is set after this restart: the order comes from the stored list, and cursor 1
  // selects pass[1].
  EXPECT_EQ(data->GetRandomLevel(), pass[1]);
  EXPECT_EQ(data->m_ListRandomLevel, pass);
  EXPECT_EQ(onDisk()["cur_random_level"], 2);

  // Plays entries 2 to 114. The cursor then equals the list size, 115, and the used-up pass stays
  // stored until the next request.
  for (size_t k = 2; k < pass.size(); ++k) ASSERT_EQ(data->GetRandomLevel(), pass[k]) << k;
  EXPECT_EQ(prefs().getInt("cur_random_level"), ink::Constants::MAX_LEVEL);

  // After 115 extra levels a fresh pass begins.
  const int nextFirst = data->GetRandomLevel();
  const std::vector<int> nextPass = storedList();
  EXPECT_TRUE(isFullPass(nextPass));
  EXPECT_NE(nextPass, pass);
  EXPECT_EQ(nextFirst, nextPass[0]);
  EXPECT_EQ(prefs().getInt("cur_random_level"), 1);
}

// The cases are text that is no JSON, an object, levels below and above the range, a fraction, a
// string, a negative cursor and an empty list. In "[3, 116]" the cursor points at the valid 3, yet
// the list is replaced, so entries beyond the one due are checked too. "[4, 5, 6]" fails on its
// cursor alone.
TEST_F(ProgressionTest, ADamagedStoredPassIsReplacedByAFreshOne) {
  struct Case {
    const char* list;
    int cursor;
  };
  const Case cases[] = {
      {"not a list", 0}, {"{\"a\": 1}", 0}, {"[3, 0, 5]", 1}, {"[3, 116]", 0}, {"[3, 1.5]", 0},
      {"[3, \"4\"]", 0}, {"[4, 5, 6]", -1}, {"[]", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    // A new world per case, so the manager cannot carry over the good pass it made for the
    // previous one.
    restart();
    prefs().setString("mixed_level", c.list);
    prefs().setInt("cur_random_level", c.cursor);
    GameDataManager* data = GameDataManager::getInstance();
    const int level = data->GetRandomLevel();
    const std::vector<int> pass = storedList();
    EXPECT_TRUE(isFullPass(pass));
    EXPECT_EQ(level, pass[0]);
    EXPECT_EQ(prefs().getInt("cur_random_level"), 1);
  }
}

TEST_F(ProgressionTest, OneInstanceWhereverItComesFrom) {
  // One placed in a scene whose object is inactive is adopted and loaded.
  startAt(3, 3);
  prefs().setInt("hint", 2);
  engine::SceneObject& placed = world().createObject("Placed");
  // Deactivated before the component is added, so it has not woken when getInstance has to find
  // it.
  placed.setActive(false);
  auto& fromScene = placed.addComponent<GameDataManager>();
  EXPECT_EQ(GameDataManager::getInstance(), &fromScene);
  EXPECT_EQ(fromScene.m_CurLevel, 3);
  EXPECT_EQ(fromScene.m_NumberHint, 2);
  placed.setActive(true);  // waking later keeps it
  EXPECT_EQ(GameDataManager::getInstance(), &fromScene);

  // A later one removes its own object.
  auto& duplicate = world().createObject("Duplicate").addComponent<GameDataManager>();
  // The object is about to be destroyed, which would leave a plain reference dangling; the handle
  // reads as null afterwards.
  engine::Handle<engine::SceneObject> duplicateObject(&duplicate.gameObject());
  runFrames(1);
  EXPECT_FALSE(duplicateObject.get());
  EXPECT_EQ(GameDataManager::getInstance(), &fromScene);
  EXPECT_EQ(fromScene.gameObject().scene(), engine::kPersistentScene);
}

// Without hooks the reports go through GameLog to the analytics service.
class ProgressionAnalyticsTest : public test::EngineFixture {
 protected:
  // Sends out what is still pending while the test's world exists.
  void TearDown() override { ink::KXGameLog::Flush(); }

  // Flushes first, as events still pending would be missing from the file. Returns the params of
  // the matching events in file order.
  std::vector<nlohmann::json> events(const std::string& name) {
    ink::KXGameLog::Flush();
    std::vector<nlohmann::json> out;
    std::ifstream in(dataDir() / "analytics" / "events.jsonl");
    for (std::string line; std::getline(in, line);) {
      nlohmann::json e = nlohmann::json::parse(line);
      if (e["name"] == name) out.push_back(e["params"]);
    }
    return out;
  }
  std::map<std::string, std::string> userProperties() {
    return ink::AnalyticsServices::Current()->analytics()->userProperties();
  }
  // Params are a list of name and value pairs. A missing name gives JSON null, which fails a
  // comparison with a number instead of throwing.
  static nlohmann::json param(const nlohmann::json& params, const std::string& name) {
    for (const nlohmann::json& p : params)
      if (p["name"] == name) return p["value"];
    return nullptr;
  }

  ink::ScopedGameReports noHooks_;
};

TEST_F(ProgressionAnalyticsTest, ALevelPlayedReachesTheAnalyticsService) {
  auto& prefs = *world().service<engine::PrefStore>();
  prefs.setInt("cur_lv", 5);
  prefs.setInt("unlock_lv", 5);
  GameDataManager* data = GameDataManager::getInstance();
  data->OnLevelStart();
  data->OnLevelComplete(true, 12.25f, 3);

  const auto started = events("lv_start");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(param(started[0], "lv_cur"), 5);
  EXPECT_EQ(param(started[0], "lv_unlock"), 5);
  const auto completed = events("lv_complete");
  ASSERT_EQ(completed.size(), 1u);
  EXPECT_EQ(param(completed[0], "lv_cur"), 5);
  EXPECT_EQ(param(completed[0], "lv_unlock"), 6);  // stored before the event is built
  EXPECT_EQ(param(completed[0], "use_hint"), 1);
  // 12.25 is exact in binary and so a true tie at one decimal; it comes out as 12.2, not 12.3.
  EXPECT_EQ(param(completed[0], "time_in_level"), 12.2);
  EXPECT_EQ(param(completed[0], "count_draw"), 3);
  // User properties hold the stored progress as text, hence 6 here while the completion event says
  // 5.
  EXPECT_EQ(userProperties()["lv_cur"], "6");
  EXPECT_EQ(userProperties()["lv_unlock"], "6");
}

}  // namespace
}  // namespace gameplay_test
