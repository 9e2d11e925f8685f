#pragma once
// The MainGame scene on a small headless screen with the ad sandbox: the
// game's components registered, the scene loaded from a fresh install (or
// from preferences a test sets first), finger strokes through the level's
// points as touches, taps on UI elements, and the analytics events and
// preferences as the stand-ins record them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analytics/analytics_services.h"
#include "analytics/kx_game_log.h"
#include "app/game_setup.h"
#include "engine/core/camera.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/skeleton_graphic.h"
#include "engine/ui/text.h"
#include "gameplay/drawing_physics_2d.h"
#include "gameplay/finger_stroke.h"
#include "gameplay/game_data_manager.h"
#include "gameplay/game_level_controller.h"
#include "gameplay/popup_mission_complete.h"
#include "gameplay/scene_main_game.h"
#include "tests/platform/ad_sandbox_support.h"

namespace ink::test {

using engine::Vec2;
using Json = nlohmann::json;

class MainGameFixture : public platform::test::AdSandboxFixture {
 protected:
  static constexpr int kScreenW = 270, kScreenH = 480;  // 9:16, small enough to draw quickly

  engine::EngineOptions options() const {
    engine::EngineOptions o = smallOptions();
    o.screenWidth = kScreenW;
    o.screenHeight = kScreenH;
    return o;
  }

  // Preferences of an earlier run, written before the game reads them.
  void prefs(const std::function<void(engine::PrefStore&)>& write) {
    write(engine().prefs());
    engine().prefs().save();
  }

  // Boots afresh (same data folder), then loads the MainGame scene.
  void open(engine::EngineOptions o) {
    rebootSmall(std::move(o));
    RegisterGameComponents(world().registry());
    AnalyticsServices::Current();
    logged_.clear();
    read_ = 0;
    // The event logger's workers may write two events of one frame in either
    // order: each frame's events are collected at its end, as one group.
    world().hooks().render.push_back([this] { collect(); });
  }
  void loadGame() {
    ASSERT_TRUE(world().loadScene("MainGame"));
    step(2);
    ASSERT_NE(SceneMainGame::Instance.get(), nullptr);
  }
  void play() {
    open(options());
    loadGame();
  }

  SceneMainGame& game() { return *SceneMainGame::Instance.get(); }
  GameLevelController& level() { return *game().m_CurLevelController.get(); }
  DrawingPhysics2D& drawer() { return *game().m_Drawer.get(); }
  std::string levelLabel() { return game().m_LbLevel->text; }
  std::string hintAnimation() { return game().m_AnimBtnHint->currentAnimationName(); }
  bool shown(const engine::Component* c) { return c && c->gameObject().activeInHierarchy(); }
  bool shown(const engine::SceneObject* o) { return o && o->activeInHierarchy(); }

  Vec2 toScreen(Vec2 world) {
    const engine::Vec3 s = engine().world().mainCamera()->worldToScreenPoint({world.x, world.y, 0});
    return {s.x, s.y};
  }
  static Vec2 centre(const engine::Component& c) {
    const engine::Rect r = c.gameObject().getComponent<engine::RectTransform>()->screenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
  }

  // A finger along world points, one sample a frame, then lifted.
  void drawWorld(const std::vector<Vec2>& samples) {
    for (size_t i = 0; i < samples.size(); ++i) {
      world().input().push({i == 0 ? engine::InputEvent::Kind::Down : engine::InputEvent::Kind::Move, 0,
                            toScreen(samples[i])});
      step();
    }
    world().input().push({engine::InputEvent::Kind::Up, 0, toScreen(samples.back())});
    step();
  }
  // The level's route (closed when the level is), as a finger draws it.
  std::vector<Vec2> route(std::vector<Vec2> points, bool closed, uint32_t seed = 3) {
    return FingerStroke(points, closed, {drawer().width, 0.06f, seed});
  }
  std::vector<Vec2> winningRoute() {
    return route(level().m_Level.m_ListHintPos, level().m_Level.m_PathType == LevelModel::PathType::Close);
  }
  // Through every point but the last.
  std::vector<Vec2> missingRoute() {
    std::vector<Vec2> p = level().m_Level.m_ListHintPos;
    p.pop_back();
    return route(p, false);
  }
  void win() {
    drawWorld(winningRoute());
    ASSERT_TRUE(runUntil([&] { return game().IS_END_LEVEL; }, 2)) << "the winning stroke was not taken";
  }
  void tap(Vec2 screen) {
    world().input().push({engine::InputEvent::Kind::Down, 0, screen});
    step();
    world().input().push({engine::InputEvent::Kind::Up, 0, screen});
    step();
  }
  void tap(const engine::Component* c) {
    ASSERT_TRUE(c && c->gameObject().activeInHierarchy()) << (c ? c->gameObject().name() : "none");
    tap(centre(*c));
  }
  using Frames = std::vector<std::vector<std::string>>;

  // Waits for the level-complete popup's Next button and presses it.
  void next() {
    PopupMissionComplete* popup = game().m_PopupMissionComplete.get();
    ASSERT_TRUE(runUntil([&] { return popup->GetState() == Popup::State::Shown && shown(popup->m_BtnNext.get()); }, 5));
    run(0.6);  // its entrance
    tap(popup->m_BtnNext.get());
  }

  // The analytics events recorded so far, with the frame each came in.
  void collect() {
    KXGameLog::Flush();
    const std::vector<Json> lines = platform::test::readLines(dataDir() / "analytics" / "events.jsonl");
    for (size_t i = read_; i < lines.size(); ++i) logged_.emplace_back(world().time().frameCount, lines[i]);
    read_ = lines.size();
  }
  static bool isGameEvent(const std::string& name) {
    static const std::vector<std::string> names = {
        "lv_start", "lv_complete", "tut_play_start", "tut_play_show", "tut_play_end", "tut_hint_start",
        "tut_hint_show", "tut_hint_click", "tut_hint_end", "hint_click", "hint_success", "hint_fail",
        "hint_fail_no_video", "draw_fail", "random_lv", "next_click"};
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  // Only the game's own events (not the adverts'), in the order logged.
  std::vector<Json> gameEvents() {
    collect();
    std::vector<Json> out;
    for (const auto& [frame, e] : logged_) {
      if (isGameEvent(e["name"])) out.push_back(e);
    }
    return out;
  }
  // Their names, one group per frame (sorted within it).
  std::vector<std::vector<std::string>> gameEventFrames() {
    collect();
    std::vector<std::vector<std::string>> out;
    int64_t frame = -1;
    for (const auto& [f, e] : logged_) {
      if (!isGameEvent(e["name"])) continue;
      if (out.empty() || f != frame) out.emplace_back();
      frame = f;
      out.back().push_back(e["name"]);
    }
    for (auto& group : out) std::sort(group.begin(), group.end());
    return out;
  }
  static const Json* param(const Json& event, const std::string& name) {
    for (const Json& p : event["params"]) {
      if (p["name"] == name) return &p;
    }
    return nullptr;
  }
  static Json value(const Json& event, const std::string& name) {
    const Json* p = param(event, name);
    return p ? (*p)["value"] : Json();
  }
  static std::vector<std::string> paramNames(const Json& event) {
    std::vector<std::string> out;
    for (const Json& p : event["params"]) out.push_back(p["name"]);
    return out;
  }
  static std::vector<std::string> paramTypes(const Json& event) {
    std::vector<std::string> out;
    for (const Json& p : event["params"]) out.push_back(p["type"]);
    return out;
  }
  static Json last(const std::vector<Json>& events, const std::string& name) {
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      if ((*it)["name"] == name) return *it;
    }
    ADD_FAILURE() << "no event " << name;
    return Json{{"name", name}, {"params", Json::array()}};
  }
  // What `inktrail prefs dump` prints, as JSON.
  Json prefsDump() {
    const engine::PrefDump dump = engine::dumpPrefsAsJson(dataDir() / "prefs");
    EXPECT_TRUE(dump.ok) << dump.error;
    return dump.ok ? Json::parse(dump.json) : Json();
  }

 private:
  std::vector<std::pair<int64_t, Json>> logged_;
  size_t read_ = 0;
};

}  // namespace ink::test
