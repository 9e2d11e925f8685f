// The main game: one frame step of the MainGame scene while a finger draws
// a stroke (update only: rendering off), and one software-rendered frame of
// it at 640 x 1136 with the stroke on screen. Budgets: 50 us and 4 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "analytics/analytics_services.h"
#include "app/game_setup.h"
#include "engine/app/engine.h"
#include "engine/base/console.h"
#include "engine/components/render_system.h"
#include "engine/render/renderer.h"
#include "engine/core/camera.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "gameplay/drawing_physics_2d.h"
#include "gameplay/finger_stroke.h"
#include "gameplay/game_level_controller.h"
#include "gameplay/scene_main_game.h"
#include "platform/sandbox.h"

using namespace engine;

namespace {

// Level 4 of a player past both tutorials, and a finger that goes round the
// level's points but leaves out the last one, over and over (each stroke is
// rejected when it lifts, so the level stays in play).
class MainGameRun {
 public:
  explicit MainGameRun(bool render) {
    console::setEchoToStderr(false);
    EngineOptions o;
    o.headless = true;
    o.fixedDt = 1.0 / 60.0;
    o.dataDir = std::filesystem::temp_directory_path() / (render ? "ink-bench-main-game-r" : "ink-bench-main-game");
    std::filesystem::remove_all(o.dataDir);
    o.resourcesDir = std::filesystem::path(INK_SOURCE_DIR) / "resources";
    o.screenWidth = 640;
    o.screenHeight = 1136;
    engine_ = std::make_unique<Engine>(o);
    ink::SetUpGame(*engine_, settings_);
    analytics_ = std::make_unique<ink::AnalyticsServices>(engine_->world());
    PrefStore& prefs = engine_->prefs();
    prefs.setInt("cur_lv", 4);
    prefs.setInt("unlock_lv", 4);
    prefs.setInt("finish_tut_play", 1);
    prefs.setInt("finish_tut_hint", 1);
    prefs.save();
    engine_->world().loadScene("MainGame");
    if (!render) engine_->world().hooks().render.clear();
    for (int i = 0; i < 30; ++i) engine_->frame();
    ink::SceneMainGame* game = ink::SceneMainGame::Instance.get();
    ink::GameLevelController* level = game ? game->m_CurLevelController.get() : nullptr;
    ink::DrawingPhysics2D* drawer = game ? game->m_Drawer.get() : nullptr;
    Camera* camera = engine_->world().mainCamera();
    if (!level || !drawer || !camera) return;
    std::vector<Vec2> points = level->m_Level.m_ListHintPos;
    points.pop_back();
    for (Vec2 p : ink::FingerStroke(points, false, {drawer->width, 0.06f, 5})) {
      const Vec3 s = camera->worldToScreenPoint({p.x, p.y, 0});
      samples_.push_back({s.x, s.y});
    }
  }
  bool ready() const { return !samples_.empty(); }
  // What the renderer drew in the last frame.
  RenderStats drawn() const {
    RenderSystem* r = engine_->render();
    return r ? r->renderer().stats() : RenderStats{};
  }
  // Strokes the game has judged so far.
  int strokes() const {
    const ink::SceneMainGame* game = ink::SceneMainGame::Instance.get();
    return game ? game->m_CountDraw : -1;
  }

  // The next finger event, then one frame.
  void frame() {
    World& world = engine_->world();
    if (next_ == samples_.size()) {
      world.input().push({InputEvent::Kind::Up, 0, samples_.back()});
      next_ = 0;
    } else {
      world.input().push({next_ == 0 ? InputEvent::Kind::Down : InputEvent::Kind::Move, 0, samples_[next_]});
      ++next_;
    }
    engine_->frame();
  }

 private:
  platform::PlatformSettings settings_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<ink::AnalyticsServices> analytics_;
  std::vector<Vec2> samples_;
  size_t next_ = 0;
};

void BM_MainGameStrokeStep(benchmark::State& state) {
  MainGameRun run(false);
  if (!run.ready()) {
    state.SkipWithError("the MainGame scene did not start a level");
    return;
  }
  for (auto _ : state) run.frame();
  state.counters["strokes"] = run.strokes();
}
BENCHMARK(BM_MainGameStrokeStep)->Unit(benchmark::kMicrosecond);

void BM_MainGameRenderedFrame(benchmark::State& state) {
  MainGameRun run(true);
  if (!run.ready()) {
    state.SkipWithError("the MainGame scene did not start a level");
    return;
  }
  for (auto _ : state) run.frame();
  state.counters["strokes"] = run.strokes();
  const RenderStats drawn = run.drawn();
  state.counters["triangles"] = drawn.triangles;
  state.counters["geometry_calls"] = drawn.geometryCalls;
  state.counters["blits"] = drawn.rectCopies;
}
BENCHMARK(BM_MainGameRenderedFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
