// The main game session on the MainGame scene: levels 1 to 3 from a fresh
// install by scripted input alone, progress that survives a quit, the
// endless levels, strokes judged, failures counted, tutorials, hints,
// time in level, safe touches, missing level assets and the autoplay.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ads/ad_mediation_mgr.h"
#include "ads/ad_utils.h"
#include "ads/common/ad_controller.h"
#include "analytics/game_player_prefs.h"
#include "app/popup_setting.h"
#include "engine/app/engine.h"
#include "gameplay/game_config.h"
#include "gameplay/game_utils.h"
#include "gameplay/hint_point_controller.h"
#include "engine/components/sprite_renderer.h"
#include "gameplay/main_game_autoplay.h"
#include "gameplay/popup_offer_hint.h"
#include "gameplay/popup_shop.h"
#include "tests/gameplay/main_game_fixture.h"
#include "ui/ol_popup_loading.h"
#include "ui/popup_message.h"

namespace ink::test {
namespace {

namespace fs = std::filesystem;

// Plays game sessions through touches, taps and time steps, then checks the outcome in the game's
// fields, the stored preferences and the logged analytics events. Preferences are written after
// the engine boots and before the scene loads, so the session starts from the wanted progress. One
// test instead writes a whole input script to a file beforehand and only watches the run. Reboots
// within a test keep the same data folder, so stored progress and hint credits carry over unless
// they are written again. A second fixture runs the game on a resources folder with level assets
// left out.
const fs::path kResources = fs::path(INK_SOURCE_DIR) / "resources";

// A level asset's hint points and path type, read from its file.
struct Route {
  std::vector<Vec2> points;
  bool closed = false;
};
// Finds the level's asset number in the config table, then reads the hint points from that asset's
// file. A level without a row in the table keeps its own number, so level 4 would then read
// LV_4.json. Reading the files directly gives a test the route before any scene exists.
Route RouteOfLevel(int level) {
  const Json table = platform::test::readJson(kResources / "Prefabs/Manager/LevelConfigManager.json");
  int asset = level;
  for (const Json& row : table["roots"][0]["components"][0]["fields"]["m_ListLevelConfigs"]) {
    if (row["m_Level"] == level) asset = row["m_PrefabNumber"];
  }
  const Json doc = platform::test::readJson(kResources / ("Levels/LV_" + std::to_string(asset) + ".json"));
  Route r;
  for (const Json& c : doc["roots"][0]["components"]) {
    // The type is checked before the fields are read, because operator[] on a const Json requires
    // the key to exist.
    if (c["type"] != "GameLevelController") continue;
    for (const Json& p : c["fields"]["m_Level"]["m_ListHintPos"]) r.points.push_back({p[0], p[1]});
    r.closed = c["fields"]["m_Level"]["m_PathType"] == 1;
  }
  return r;
}

class MainGame : public MainGameFixture {
 protected:
  // A player who has done both tutorials and is at `level`.
  void playFrom(int level) {
    // The boot comes first because it replaces the engine, and prefs() writes into the store of
    // the engine that is running.
    open(options());
    prefs([level](engine::PrefStore& p) {
      p.setInt("cur_lv", level);
      p.setInt("unlock_lv", level);
      p.setInt("finish_tut_play", 1);
      p.setInt("finish_tut_hint", 1);
    });
    loadGame();
  }
  // The same player with the ad networks started as the start-up does (the
  // IronSrc path), the sandbox's IronSource network set up with `ironsrc`.
  void playWithAdsFrom(int level, const std::string& ironsrc) {
    // The text in ironsrc is pasted in as a value, so it must be a complete JSON object with its
    // closing brace. It is set before the boot, so the new engine starts with it.
    setAds(R"({"ironsrc": )" + ironsrc + "}");
    open(options());
    prefs([level](engine::PrefStore& p) {
      p.setInt("cur_lv", level);
      p.setInt("unlock_lv", level);
      p.setInt("finish_tut_play", 1);
      p.setInt("finish_tut_hint", 1);
    });
    // The networks start before the scene loads, so the game finds the ad configuration in place
    // when it begins.
    AdMediationMgr::InitAds();
    AdMediationMgr::LoadConfigs();
    loadGame();
    run(1.0);  // the first loads answer
  }
  void TearDown() override { AdBannerHandOff::Install({}); }
  // The game's events after lv_start, frame by frame; the events of one
  // frame by name, since the event logger's workers may record them in
  // either order.
  std::vector<std::string> eventsAfterStart() {
    std::vector<std::string> out;
    for (const auto& frame : gameEventFrames()) {
      for (const std::string& name : frame) {
        // Drops lv_start by name wherever it occurs. Since open() clears the log, the result
        // covers only the current boot, even when a test boots several times.
        if (name != "lv_start") out.push_back(name);
      }
    }
    return out;
  }
  bool messageShown() { return PopupMessage::instance && PopupMessage::instance->IsVisible(); }
};

// The closing brace is left off on purpose: each user appends either "}" or more fields and then
// "}".
const std::string kQuickAds = R"({"load_latency_seconds": 0.1, "video_seconds": 1.5, "close_button_seconds": 0.5)";

// The order matters, since the names are compared as a list, and the types in the next list match
// them position by position.
const std::vector<std::string> kLevelSet = {"lv_cur", "lv_unlock", "lv_max", "count_draw", "time_in_level", "use_hint"};
const std::vector<std::string> kLevelSetTypes = {"int", "int", "int", "int", "float", "int"};

// ---- levels 1 to 3, by scripted input alone ----------------------------------------

TEST_F(MainGame, PlaysLevelsOneToThreeFromAFreshInstallByScriptedInputAlone) {
  const double dt = kAdStep;
  std::string script;
  double t = 1.0;
  auto stroke = [&](const std::vector<Vec2>& samples) {
    script += StrokeScript(samples, t, dt);
    // A stroke takes one frame per sample and one more for the lift, so 10 samples move t on by 11
    // frames.
    t += static_cast<double>(samples.size() + 1) * dt;
  };
  auto tapAt = [&](double at, const std::string& path) {
    script += "{\"t\": " + std::to_string(at) + ", \"tap\": \"" + path + "\"}\n";
  };
  // The script is written before the scene is loaded, so the width is given as a number here and
  // not taken from the drawer as route() does.
  const FingerOptions finger{0.12f, 0.06f, 11};
  const Route one = RouteOfLevel(1), two = RouteOfLevel(2), three = RouteOfLevel(3);
  // Level 1: the play tutorial; one stroke wins; Next once it is offered.
  stroke(FingerStroke(one.points, one.closed, finger));
  // Next appears about two seconds after the popup and then has an entrance; 3.6 s leaves room for
  // both before the tap.
  t += 3.6;
  tapAt(t, "PopupMissionComplete/Panel/BtnNext");
  // Level 2: at 1.5 s the hint tutorial covers the page: a stroke then draws
  // nothing; the hint button takes the overlay away; the stroke wins.
  const double levelTwo = t + 2 * dt;
  // The times are measured from the start of level 2: the useless stroke starts at 2.0 s, after
  // the overlay appears at 1.5 s, the hint button is tapped at 3.2 s and the winning stroke starts
  // at 3.6 s. The short stroke has to end before the tap.
  t = levelTwo + 2.0;
  stroke(FingerStroke({two.points[0], two.points[1]}, false, finger));
  tapAt(levelTwo + 3.2, "UI/BottomBar/BtnHint");
  t = levelTwo + 3.6;
  stroke(FingerStroke(two.points, two.closed, finger));
  t += 3.6;
  tapAt(t, "PopupMissionComplete/Panel/BtnNext");
  // Level 3 starts with its hint.
  t += 1.0;
  stroke(FingerStroke(three.points, three.closed, finger));
  const double end = t + 1.0;
  // The script lies beside the data folder, not inside it, and takes its name from that folder.
  const fs::path file = dataDir().parent_path() / (dataDir().filename().string() + "-play.jsonl");
  { std::ofstream(file) << script; }

  engine::EngineOptions o = options();
  o.inputScript = file;
  open(o);
  ASSERT_TRUE(engine().startupError().empty()) << engine().startupError();
  ASSERT_TRUE(world().loadScene("MainGame"));
  // Watch (only watch) each win: the progress stored at that moment.
  std::vector<std::pair<int, int>> storedAtWin;
  bool won = false;
  while (world().clock().now() < end) {
    step();
    SceneMainGame* g = SceneMainGame::Instance.get();
    const bool nowWon = g && g->IS_END_LEVEL;
    // IS_END_LEVEL stays true until the next level starts, so only the change from false to true
    // is recorded. That gives one entry per win instead of one per frame.
    if (nowWon && !won) {
      const Json dump = prefsDump();
      // A key that is not stored reads as 0, so the comparison below fails with readable numbers
      // and no exception is thrown here.
      storedAtWin.emplace_back(dump.value("cur_lv", Json(0)).get<int>(), dump.value("unlock_lv", Json(0)).get<int>());
    }
    won = nowWon;
  }
  fs::remove(file);
  EXPECT_FALSE(engine().failed());
  // Winning level 1 already stores 2 as both the current and the unlocked level, before Next is
  // tapped.
  EXPECT_EQ(storedAtWin, (std::vector<std::pair<int, int>>{{2, 2}, {3, 3}, {4, 4}}));

  const std::vector<Json> events = gameEvents();
  // Names are sorted within a frame, so lv_start standing before next_click is alphabetical order
  // and says nothing about which was logged first.
  EXPECT_EQ(gameEventFrames(), (Frames{{"lv_start", "tut_play_start"},
                                       {"tut_play_show"},
                                       {"lv_complete", "tut_play_end"},
                                       {"lv_start", "next_click", "tut_hint_start"},
                                       {"tut_hint_show"},
                                       {"tut_hint_click"},
                                       {"lv_complete", "tut_hint_end"},
                                       {"lv_start", "next_click"},
                                       {"lv_complete"}}));
  for (const Json& e : events) {
    const std::string name = e["name"];
    if (name == "lv_start") {
      EXPECT_EQ(paramNames(e), (std::vector<std::string>{"lv_cur", "lv_max", "lv_unlock"}));
      EXPECT_EQ(paramTypes(e), (std::vector<std::string>{"int", "int", "int"}));
    } else if (name == "lv_complete") {
      // These are the same six parameters as in kLevelSet but in another order, which is why this
      // event has a branch of its own.
      EXPECT_EQ(paramNames(e),
                (std::vector<std::string>{"lv_cur", "lv_max", "lv_unlock", "use_hint", "time_in_level", "count_draw"}));
      EXPECT_EQ(paramTypes(e), (std::vector<std::string>{"int", "int", "int", "int", "float", "int"}));
    } else {
      EXPECT_EQ(paramNames(e), kLevelSet) << name;
      EXPECT_EQ(paramTypes(e), kLevelSetTypes) << name;
    }
  }
  int levelOfComplete = 0;
  for (const Json& e : events) {
    if (e["name"] != "lv_complete") continue;
    ++levelOfComplete;
    SCOPED_TRACE(levelOfComplete);
    EXPECT_EQ(value(e, "lv_cur"), levelOfComplete);
    // The unlocked level has moved on by the time the event is logged: completing level 1 reports
    // lv_cur 1 and lv_unlock 2.
    EXPECT_EQ(value(e, "lv_unlock"), levelOfComplete + 1);
    EXPECT_EQ(value(e, "lv_max"), 115);
    EXPECT_EQ(value(e, "use_hint"), 1) << "a free hint on each of the first three levels";
    EXPECT_EQ(value(e, "count_draw"), 1) << "the stroke under the tutorial's shade drew nothing";
    EXPECT_GT(value(e, "time_in_level").get<double>(), 1.0);
  }
  // The hint is counted before the click is logged, so the event already carries 1.
  EXPECT_EQ(value(last(events, "tut_hint_click"), "use_hint"), 1);
  EXPECT_EQ(levelLabel(), "LEVEL 3");
  EXPECT_TRUE(game().USING_HINT);
}

TEST_F(MainGame, AWinIsStoredAtOnceSoQuittingBeforeNextResumesAtTheNextLevel) {
  play();
  EXPECT_EQ(levelLabel(), "LEVEL 1");
  EXPECT_TRUE(game().IsTutPlay());
  win();
  // The dump is read from the preference files in the data folder, so these checks show that the
  // win reached the disk and not just memory.
  const Json dump = prefsDump();
  EXPECT_EQ(dump["cur_lv"], 2);
  EXPECT_EQ(dump["unlock_lv"], 2);
  EXPECT_EQ(dump["finish_tut_play"], 1);

  open(options());  // the app is killed and started again
  loadGame();
  EXPECT_EQ(game().CurrentLevel(), 2);
  EXPECT_EQ(levelLabel(), "LEVEL 2");
  EXPECT_TRUE(game().IsTutUseHint());
  EXPECT_FALSE(game().IsTutPlay());
}

// ---- the endless levels --------------------------------------------------------------

TEST_F(MainGame, LevelsPastTheLastDesignedOnePlayTheShuffledListAndKeepTheirNumber) {
  open(options());
  prefs([](engine::PrefStore& p) {
    p.setInt("cur_lv", 116);
    p.setInt("unlock_lv", 116);
    p.setInt("finish_tut_play", 1);
    p.setInt("finish_tut_hint", 1);
    // A list of two with the position at 0 makes the order predictable: 116 plays asset 7 and 117
    // plays asset 42.
    p.setString("mixed_level", "[7, 42]");
    p.setInt("cur_random_level", 0);
  });
  loadGame();
  EXPECT_EQ(levelLabel(), "LEVEL 116");
  // The asset keeps its own number, 7, while the label and the events use the player's level, 116.
  EXPECT_EQ(level().m_Level.m_Level, 7);
  const Json random = last(gameEvents(), "random_lv");
  EXPECT_EQ(value(random, "lv_cur"), 116);
  EXPECT_EQ(paramNames(random), kLevelSet);
  win();
  next();
  ASSERT_TRUE(runUntil([&] { return !game().IS_END_LEVEL; }, 2));
  EXPECT_EQ(levelLabel(), "LEVEL 117");
  EXPECT_EQ(level().m_Level.m_Level, 42);
  // The stored position moves on by one for each endless level started: 0 before the first, 2
  // after the second.
  EXPECT_EQ(prefsDump()["cur_random_level"], 2);
}

// ---- judging strokes -----------------------------------------------------------------

TEST_F(MainGame, AStrokeIsAcceptedWhenItTouchesEveryPointWithinTheLengthLimit) {
  playFrom(4);
  const std::vector<Vec2> along = winningRoute();
  // The same route, then back and forth past the last point until it is far
  // longer than the limit: every point is touched all the same.
  std::vector<Vec2> detour = along;
  const float limit = level().m_Length * GameConfig::CF_PATH_LENGTH_MAX;
  const Vec2 end = along.back();
  // The detour heads towards the middle of the page: from an end at positive x, eight steps of
  // -0.125 move 1.0 to the left and the way back adds another 1.0.
  const float inward = end.x > 0 ? -0.125f : 0.125f;
  // Each round adds 2.0 of path, matching the step of extra, so the rounds together are at least
  // as long as the limit and the route itself comes on top.
  for (float extra = 0; extra < limit; extra += 2.0f) {
    for (int k = 1; k <= 8; ++k) detour.push_back(end + Vec2{inward * static_cast<float>(k), 0});
    for (int k = 7; k >= 0; --k) detour.push_back(end + Vec2{inward * static_cast<float>(k), 0});
  }
  float measured = 0;
  bool allTouched = false;
  // Inserted at the front so that it runs before the listeners already there. A rejected stroke
  // resets the points, and a callback at the end would find them untouched again.
  drawer().OnDrawEnd.insert(drawer().OnDrawEnd.begin(), [&] {
    measured = drawer().lastDrawLength;
    allTouched = level().CheckIsDrawAllHintPoints();
  });

  drawWorld(detour);
  EXPECT_TRUE(allTouched);
  EXPECT_GT(measured, limit);
  EXPECT_EQ(game().m_CountDrawFail, 1) << "too long";
  EXPECT_FALSE(level().CheckIsDrawAllHintPoints()) << "the points are reset";
  EXPECT_EQ(drawer().StrokeObject(), nullptr) << "the stroke is erased";

  drawWorld(along);
  EXPECT_LE(measured, limit);
  step();
  EXPECT_TRUE(game().IS_END_LEVEL);
  // m_CountDraw counts both strokes, the rejected and the accepted one, while m_CountDrawFail
  // stays at the first.
  EXPECT_EQ(game().m_CountDraw, 2);
  EXPECT_EQ(game().m_CountDrawFail, 1);
  const std::vector<Json> events = gameEvents();
  EXPECT_EQ(value(last(events, "draw_fail"), "count_draw"), 1);
  EXPECT_EQ(value(last(events, "lv_complete"), "count_draw"), 2);
  EXPECT_EQ(value(last(events, "lv_complete"), "use_hint"), 0);
}

TEST_F(MainGame, FromTheThirdFailureTheHintButtonDrawsTheEye) {
  playFrom(4);
  EXPECT_EQ(hintAnimation(), "idle");
  for (int failure = 1; failure <= 3; ++failure) {
    drawWorld(missingRoute());
    EXPECT_EQ(game().m_CountDrawFail, failure);
    EXPECT_EQ(hintAnimation(), "idle") << failure;
  }
  // Two runs of 0.1 s bracket the delay: the button is still idle after the first and has changed
  // by the second.
  run(0.1);
  EXPECT_EQ(hintAnimation(), "idle") << "0.15 s after the third failure";
  run(0.1);
  EXPECT_EQ(hintAnimation(), "focus");
  // A fourth failure leaves the animation as it is and does not send it back to idle.
  drawWorld(missingRoute());
  EXPECT_EQ(hintAnimation(), "focus");
  EXPECT_EQ(gameEventFrames(), (Frames{{"lv_start"}, {"draw_fail"}, {"draw_fail"}, {"draw_fail"}, {"draw_fail"}}));
}

// ---- tutorials and hints -------------------------------------------------------------

TEST_F(MainGame, TheFirstFailureOnLevelTwoShowsTheHintTutorialAtOnceAndOnlyTheHintButtonGoesOn) {
  open(options());
  // finish_tut_hint is left unset, so the hint tutorial is still due on level 2, while the play
  // tutorial counts as done.
  prefs([](engine::PrefStore& p) {
    p.setInt("cur_lv", 2);
    p.setInt("unlock_lv", 2);
    p.setInt("finish_tut_play", 1);
  });
  loadGame();
  drawWorld(missingRoute());
  EXPECT_TRUE(shown(game().m_ObjTutShadow.get()));
  EXPECT_TRUE(shown(game().m_ObjTutUseHint.get()));
  EXPECT_FALSE(shown(game().m_BtnSetting.get()));
  EXPECT_FALSE(shown(game().m_Drawer.get()));
  run(2.0);  // past the 1.5 s call, which finds the overlay up
  // A stroke under the shade draws nothing; a tap on the shade presses nothing.
  drawWorld(winningRoute());
  // The one counted stroke is the failed one from before the overlay; the winning route drawn
  // under the shade was not counted.
  EXPECT_EQ(game().m_CountDraw, 1);
  EXPECT_FALSE(game().IS_END_LEVEL);
  tap(centre(*game().m_LbLevel.get()));
  EXPECT_FALSE(game().m_PopupSetting->IsVisible());

  tap(game().m_BtnHint.get());
  EXPECT_TRUE(game().USING_HINT);
  EXPECT_FALSE(shown(game().m_ObjTutShadow.get()));
  EXPECT_TRUE(shown(game().m_Drawer.get()));
  EXPECT_FALSE(shown(game().m_BtnHint.get())) << "hidden while the hint is in use";
  win();
  // There is a single tut_hint_show although the timed call came later: finding the overlay
  // already up, it logged nothing more.
  EXPECT_EQ(gameEventFrames(), (Frames{{"lv_start", "tut_hint_start"},
                                       {"draw_fail", "tut_hint_show"},
                                       {"tut_hint_click"},
                                       {"lv_complete", "tut_hint_end"}}));
  EXPECT_TRUE(GameUtils::IsFinishTut_UseHint());
}

TEST_F(MainGame, AHintRevealsThePointsAndTheHandWalksThemInOrder) {
  playFrom(3);  // level 3's hint is free and shown at once
  EXPECT_TRUE(game().USING_HINT);
  EXPECT_FALSE(shown(game().m_BtnHint.get()));
  engine::SceneObject* hand = game().m_ObjTutPlay.get();
  const std::vector<Vec2>& points = level().m_Level.m_ListHintPos;
  ASSERT_TRUE(shown(hand));
  // Compares x and y only, within a thousandth of a unit, so the hand's depth does not matter.
  auto at = [&](Vec2 p) {
    const engine::Vec3 h = hand->transform().position();
    return std::abs(h.x - p.x) < 1e-3f && std::abs(h.y - p.y) < 1e-3f;
  };
  EXPECT_TRUE(at(points[0]));
  run(0.5 + 0.4);
  EXPECT_TRUE(at(points[1])) << "0.5 s on the first point, 0.4 s to the second";
  win();
  step();
  EXPECT_FALSE(shown(hand)) << "the demonstration ends with the level";
}

TEST_F(MainGame, AHintByVideoWithoutAVideoSaysSoAndShowsNoHint) {
  // Level 5 lies past the levels with a free hint, and playFrom() does not start the ad networks,
  // so the request for a video has to fail.
  playFrom(5);
  tap(game().m_BtnHint.get());
  ASSERT_TRUE(runUntil([] { return PopupMessage::instance && PopupMessage::instance->IsVisible(); }, 10));
  EXPECT_FALSE(game().USING_HINT);
  EXPECT_EQ(PopupMessage::instance->m_LbMsg->text, "No video available now!");
  EXPECT_EQ(PopupMessage::instance->m_LbMiddle->text, "OK");
  EXPECT_FALSE(shown(PopupMessage::instance->m_LbTitle.get()));
  EXPECT_FALSE(OLPopupLoading::getInstance()->IsShowing());
  // The answer may come in the frame of the tap or later.
  const Frames frames = gameEventFrames();
  // Stops the test here if there are too few groups, since the lines below read the first and last
  // group without checking.
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames.front(), (std::vector<std::string>{"lv_start"}));
  EXPECT_EQ(frames.back().back(), "hint_fail_no_video");
  std::vector<std::string> after;
  // Joins the groups after the first, so it makes no difference whether the three events came in
  // one frame or were spread over three.
  for (size_t i = 1; i < frames.size(); ++i) after.insert(after.end(), frames[i].begin(), frames[i].end());
  EXPECT_EQ(after, (std::vector<std::string>{"hint_click", "hint_fail", "hint_fail_no_video"}));
  run(0.6);
  tap(PopupMessage::instance->m_BtnMiddle.get());
  run(0.5);
  EXPECT_FALSE(PopupMessage::instance->IsVisible());
}

TEST_F(MainGame, AHintByVideoShowsOnlyWhenTheVideoWasWatchedToTheEnd) {
  const struct {
    const char* name;
    std::string ironsrc;
    bool hint;
    std::vector<std::string> events;
  } cases[] = {
      {"watched", kQuickAds + "}", true, {"hint_click", "hint_success"}},
      {"closed early", kQuickAds + R"(, "player": "close_early", "watch_seconds": 0.6})", false,
       {"hint_click", "hint_fail"}},
      {"no fill", kQuickAds + R"(, "fill": 0})", false, {"hint_click", "hint_fail", "hint_fail_no_video"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case boots again, which empties the event log, and writes the preferences again, so the
    // earlier case does not affect the events compared.
    playWithAdsFrom(5, c.ironsrc);
    tap(game().m_BtnHint.get());
    ASSERT_TRUE(runUntil([&] { return eventsAfterStart().size() >= c.events.size(); }, 10));
    // The wait above ends once enough events are there; the extra half second gives an unexpected
    // further event time to appear before the exact comparison.
    run(0.5);
    EXPECT_EQ(eventsAfterStart(), c.events);
    EXPECT_EQ(game().USING_HINT, c.hint);
    EXPECT_EQ(shown(game().m_BtnHint.get()), !c.hint) << "hidden while the hint is in use";
    EXPECT_EQ(level().m_ListHintPoint.front()->m_SpriteRender->enabled(), c.hint) << "the points revealed";
    EXPECT_FALSE(OLPopupLoading::getInstance()->IsShowing());
    // The message only when no video can be shown at all.
    EXPECT_EQ(messageShown(), c.events.back() == "hint_fail_no_video");
    if (c.hint) {
      EXPECT_EQ(value(last(gameEvents(), "hint_success"), "use_hint"), 1);
    }
  }
}

TEST_F(MainGame, TheOfferPopupGivesAsManyCreditsAsItShowsForAWatchedVideo) {
  // The case without a video must come first: it expects 0 stored credits, and after the other
  // case the shared data folder would hold 3.
  for (bool fills : {false, true}) {  // one data folder: the credits add up
    SCOPED_TRACE(fills);
    playWithAdsFrom(5, kQuickAds + (fills ? "}" : R"(, "fill": 0})"));
    PopupOfferHint& offer = *game().m_PopupOfferHint.get();
    offer.Show();
    run(0.6);
    EXPECT_EQ(offer.m_LbNumberHintReward->text, "+3");
    tap(offer.m_BtnWatchVideo.get());
    if (fills) {
      ASSERT_TRUE(runUntil([&] { return !offer.IsVisible(); }, 10)) << "closes once the reward is earned";
      // The default of -1 tells a value that was never stored apart from a wrong one. In the other
      // branch the default is 0, because nothing stored is right there.
      EXPECT_EQ(engine().prefs().getInt("hint", -1), 3);
      EXPECT_FALSE(game().USING_HINT) << "credits, not a hint";
    } else {
      EXPECT_TRUE(messageShown());
      EXPECT_EQ(PopupMessage::instance->m_LbMsg->text, "No video available now!");
      EXPECT_TRUE(offer.IsVisible());
      EXPECT_EQ(engine().prefs().getInt("hint", 0), 0);
    }
  }
}

// ---- the level-complete popup and its interstitial -----------------------------------

TEST_F(MainGame, NextStartsTheNextLevelOnlyAfterAPacedInterstitialCloses) {
  const struct {
    const char* name;
    bool paceAllows;  // the last advert closed long ago
    bool adShows;
  } cases[] = {{"paced interstitial", true, true}, {"refused by the pace", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets the player back to level 4, as the case before it has already moved the stored progress
    // to level 5.
    playWithAdsFrom(4, kQuickAds + "}");
    win();
    PopupMissionComplete& popup = *game().m_PopupMissionComplete.get();
    ASSERT_TRUE(runUntil([&] { return shown(popup.m_BtnNext.get()); }, 5));
    run(0.6);
    // Makes sure that an interstitial could show at this point, so in the second case only the
    // close time set next can hold it back.
    ASSERT_TRUE(AdUtils::CanShowInterstitial());
    // A last close 1000 seconds ago satisfies the pace, while one at this moment is too recent.
    GamePlayerPrefs::SetDouble(GamePlayerPrefs::PREF_INTERS_LAST_CLOSE_TIME,
                               c.paceAllows ? AdUtils::Now() - 1000 : AdUtils::Now());
    tap(popup.m_BtnNext.get());
    EXPECT_FALSE(shown(popup.m_BtnNext.get())) << "it cannot be pressed twice";
    if (c.adShows) {
      EXPECT_TRUE(game().IS_END_LEVEL) << "waits for the advert";
      EXPECT_EQ(levelLabel(), "LEVEL 4");
      ASSERT_TRUE(runUntil([&] { return sandbox().fullScreenShowing(); }, 2));
      // Steps one frame at a time, checking in each that the level has not changed while the
      // advert is still up.
      while (sandbox().fullScreenShowing()) {
        EXPECT_TRUE(game().IS_END_LEVEL);
        step();
      }
      ASSERT_TRUE(runUntil([&] { return !game().IS_END_LEVEL; }, 2));
    }
    // In the refused case nothing has been waited for since the tap, so this shows that the next
    // level started during the tap itself.
    EXPECT_FALSE(game().IS_END_LEVEL);
    EXPECT_EQ(levelLabel(), "LEVEL 5");
    EXPECT_EQ(engine().prefs().getInt("cur_lv", 0), 5);
  }
}

// ---- time in level -------------------------------------------------------------------

TEST_F(MainGame, AMinuteInTheBackgroundIsNotTimeInTheLevel) {
  playFrom(4);
  run(1.0);
  world().notifyPause(true);
  // Moves the clock on by 60 s without running frames, between the pause and the resume. The cast
  // is to a reference, so it throws if the world does not run on a virtual clock.
  dynamic_cast<engine::VirtualClock&>(world().clock()).advance(60);
  step();
  world().notifyPause(false);
  run(1.0);
  win();
  const double seconds = value(last(gameEvents(), "lv_complete"), "time_in_level");
  // The two runs alone give 2 s and the winning stroke adds a little. Had the minute counted, the
  // value would be above 62, far past the upper bound.
  EXPECT_GT(seconds, 2.0);
  EXPECT_LT(seconds, 10.0);
}

// ---- safe touches --------------------------------------------------------------------

TEST_F(MainGame, StrokesPassOverLabelsAndCaptionsWhileButtonsTakeTheirTaps) {
  play();  // level 1: the tutorial caption shows at the bottom
  run(0.6);
  ASSERT_TRUE(shown(game().m_LbTutorial.get()));
  int points = 0;
  drawer().OnDrawLine.push_back([&](Vec2) { ++points; });
  // From the level label down to the caption, in screen space.
  const Vec2 from = centre(*game().m_LbLevel.get()), to = centre(*game().m_LbTutorial.get());
  std::vector<engine::InputEvent> events;
  // 41 samples, with f going from 0 on the level label to 1 on the caption. The check for more
  // than 30 points leaves room for samples that add none.
  for (int k = 0; k <= 40; ++k) {
    const float f = static_cast<float>(k) / 40;
    world().input().push({k == 0 ? engine::InputEvent::Kind::Down : engine::InputEvent::Kind::Move, 0,
                          from + (to - from) * f});
    step();
  }
  world().input().push({engine::InputEvent::Kind::Up, 0, to});
  step();
  EXPECT_GT(points, 30) << "a stroke that begins on the level label and ends on the caption draws";
  EXPECT_EQ(game().m_CountDraw, 1);

  // A tap on a button is never a stroke.
  run(1.0);
  tap(game().m_BtnShop.get());
  EXPECT_TRUE(game().m_PopupShop->IsVisible());
  EXPECT_EQ(game().m_CountDraw, 1);
  run(0.5);
  tap(game().m_PopupShop->m_BtnClose.get());
  run(0.5);
  EXPECT_FALSE(game().m_PopupShop->IsVisible());
  EXPECT_EQ(game().m_CountDraw, 1);
}

// ---- the level-complete popup --------------------------------------------------------

TEST_F(MainGame, NextIsOfferedTwoSecondsAfterTheWinEvenWithoutCelebrationAndStartsTheNextLevel) {
  for (bool celebration : {true, false}) {
    SCOPED_TRACE(celebration);
    // Writes level 4 again, because the first pass ends with the stored progress at level 5.
    playFrom(4);
    PopupMissionComplete& popup = *game().m_PopupMissionComplete.get();
    if (!celebration) {
      // Emptied before the win, so the popup has no animation or particles to work with when it
      // opens.
      popup.m_AnimCongrats = {};
      popup.m_ParticeCongrats = {};
    }
    win();
    ASSERT_TRUE(runUntil([&] { return popup.IsVisible(); }, 1));
    const double shownAt = world().time().realtimeSinceStartup;
    EXPECT_FALSE(shown(popup.m_BtnNext.get()));
    run(1.0);
    // Taps by position, because the tap() that takes a component asserts that it is shown, and the
    // button is still hidden.
    tap(centre(*popup.m_BtnNext.get()));  // where it will be: nothing there yet
    EXPECT_FALSE(popup.IsGoingNext());
    ASSERT_TRUE(runUntil([&] { return shown(popup.m_BtnNext.get()); }, 2));
    EXPECT_NEAR(world().time().realtimeSinceStartup - shownAt, 2.0, 0.05);
    if (celebration) {
      EXPECT_EQ(popup.m_AnimCongrats->currentAnimationName(), "go_out");
    }
    run(0.6);
    tap(popup.m_BtnNext.get());
    // No interstitial can show: the next level starts in the same frame.
    EXPECT_FALSE(game().IS_END_LEVEL);
    EXPECT_EQ(levelLabel(), "LEVEL 5");
    // The event carries the level being left, 4, although the label already shows 5.
    EXPECT_EQ(value(last(gameEvents(), "next_click"), "lv_cur"), 4);
    run(0.5);
    EXPECT_FALSE(popup.IsVisible());
  }
}

// ---- a broken package ----------------------------------------------------------------

// A resources folder whose level assets are only `levels` (the rest links
// to the project's).
class BrokenPackage : public MainGameFixture {
 protected:
  void make(const std::vector<int>& levels) {
    // Levels is a real folder here and not a link, so it can hold just the chosen assets.
    fs::create_directories(res_.path() / "Levels");
    for (const auto& entry : fs::directory_iterator(kResources)) {
      // Linking Levels as well would bring in the project's complete set of assets.
      if (entry.path().filename() != "Levels") fs::create_directory_symlink(entry.path(), res_.path() / entry.path().filename());
    }
    for (int n : levels) {
      const std::string name = "LV_" + std::to_string(n) + ".json";
      fs::create_symlink(kResources / "Levels" / name, res_.path() / "Levels" / name);
    }
  }
  engine::EngineOptions brokenOptions() {
    engine::EngineOptions o = options();
    o.resourcesDir = res_.path();
    return o;
  }
  ::test::TempDir res_{"ink-broken-res"};
};

TEST_F(BrokenPackage, AMissingLevelAssetIsReportedAndAnotherOnePlays) {
  std::vector<int> all;
  for (int n = 1; n <= 115; ++n) {
    // Leaves out only the asset of the level that the stored progress points to, so that a
    // substitute has plenty to be chosen from.
    if (n != 4) all.push_back(n);
  }
  make(all);
  open(brokenOptions());
  prefs([](engine::PrefStore& p) {
    p.setInt("cur_lv", 4);
    p.setInt("unlock_lv", 4);
    p.setInt("finish_tut_play", 1);
    p.setInt("finish_tut_hint", 1);
  });
  loadGame();
  EXPECT_TRUE(console().contains(engine::LogLevel::Error, "level asset Levels/LV_4 is missing"));
  ASSERT_NE(game().m_CurLevelController.get(), nullptr);
  // The substitute has its own number, yet the label below still shows the player's level, 4.
  EXPECT_NE(level().m_Level.m_Level, 4);
  EXPECT_EQ(levelLabel(), "LEVEL 4");
  // win() takes its route from the level that was loaded, so this shows that the substitute can be
  // played to the end.
  win();
}

TEST_F(BrokenPackage, WithoutAnyLevelAssetThePlayerIsToldAndNothingHangs) {
  make({});
  open(brokenOptions());
  loadGame();
  // With no controller, level() and the helpers built on it, such as win() and the routes, must
  // not be used in the rest of this test.
  EXPECT_EQ(game().m_CurLevelController.get(), nullptr);
  EXPECT_TRUE(console().contains(engine::LogLevel::Error, "no level asset could be loaded for level 1"));
  EXPECT_TRUE(console().contains(engine::LogLevel::Error, "level asset Levels/LV_1 is missing"));
  ASSERT_TRUE(runUntil([] { return PopupMessage::instance && PopupMessage::instance->IsVisible(); }, 1));
  EXPECT_NE(PopupMessage::instance->m_LbMsg->text.find("could not be loaded"), std::string::npos);
  // Strokes on the empty page are taken and let go.
  drawWorld({{-1, 0}, {0, 0}, {1, 0}});
  EXPECT_EQ(drawer().StrokeObject(), nullptr);
}

// ---- the autoplay --------------------------------------------------------------------

TEST_F(MainGame, TheAutoplayPlaysLevelsAsAPlayerWouldAndStops) {
  play();
  std::vector<std::string> lines;
  auto& autoplay = world().createObject("Autoplay").addComponent<MainGameAutoplay>();
  // The number of levels and the output are set before the next frame runs, so the autoplay has
  // them when it begins.
  autoplay.m_Levels = 3;
  autoplay.m_Out = [&](const std::string& line) { lines.push_back(line); };
  ASSERT_TRUE(runUntil([&] { return autoplay.Finished(); }, 90));
  EXPECT_FALSE(engine().failed());
  EXPECT_TRUE(engine().quitRequested());
  // One line for each of the three levels and one summary line at the end.
  ASSERT_EQ(lines.size(), 4u);
  for (int k = 0; k < 3; ++k) {
    const std::string head = "autoplay: level " + std::to_string(k + 1) + " asset LV_" + std::to_string(k + 1) + " strokes ";
    // rfind with position 0 matches only at the start of the line, so this is a prefix test; the
    // stroke count and whatever follows it are left open.
    EXPECT_EQ(lines[static_cast<size_t>(k)].rfind(head, 0), 0u) << lines[static_cast<size_t>(k)];
  }
  EXPECT_EQ(lines[3].rfind("autoplay: 3 level(s) won in ", 0), 0u) << lines[3];
  EXPECT_NE(lines[3].find("median"), std::string::npos);
  // The strokes it drew: one more than the wins for each level it failed first.
  int strokes = 0;
  for (const Json& e : gameEvents()) {
    if (e["name"] == "lv_complete") strokes += value(e, "count_draw").get<int>();
  }
  int planned = 3;
  // FailsFirst depends on the level and the seed passed in, so the test can work out the same plan
  // as the autoplay. If only one of the three levels fails first, the plan is 3 + 1 = 4 strokes.
  for (int level = 1; level <= 3; ++level) planned += MainGameAutoplay::FailsFirst(level, autoplay.m_Seed) ? 1 : 0;
  EXPECT_EQ(strokes, planned);
}

}  // namespace
}  // namespace ink::test
