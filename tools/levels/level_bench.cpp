/*
 * Runs one level in a headless engine and feeds it touches as a finger would. The constructor
 * resets the shared GameConfig and ResourceManager state, starts the engine on a temporary data
 * folder and provides a camera; Play then adds a LevelTryout, and DrawStroke needs that camera to
 * turn world points into pixels. Time moves only through engine frames.
 */
#include "tools/levels/level_bench.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/game_setup.h"
#include "engine/components/sprite_renderer.h"
#include "engine/core/camera.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "gameplay/game_config.h"
#include "gameplay/level_tryout.h"
#include "gameplay/resource_manager.h"

namespace ink::levels {

namespace {

constexpr float kGameCameraSize = 5.68f;  // half the visible height, as the game's scenes

// mkdtemp fills in the X's in place and creates the folder. If it fails, a name made from the
// process id is returned without being created here.
std::filesystem::path makeTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "inktrail-levels-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return std::filesystem::temp_directory_path() / ("inktrail-levels-" + std::to_string(getpid()));
  return pattern;
}

}  // namespace

LevelBench::LevelBench(const BenchOptions& options) : data_(makeTempFolder()) {
  GameConfig::ResetToDefaults();
  ResourceManager::ClearCache();
  engine::EngineOptions o;
  o.headless = true;
  o.fixedDt = options.frameDt;
  o.dataDir = data_;
  o.resourcesDir = options.resources;
  o.screenWidth = options.screenWidth;
  o.screenHeight = options.screenHeight;
  o.screenSet = true;
  engine_ = std::make_unique<engine::Engine>(std::move(o));
  RegisterGameComponents(engine_->world().registry());
  if (!options.render) SetDrawing(false);
  // A scene that fails to load falls back to the bare camera, just like an empty name.
  if (!options.scene.empty() && GetWorld().loadScene(options.scene)) {
    RunFrames(1);
  } else {
    engine::SceneObject& cam = GetWorld().createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 0, -10});
    cam.addComponent<engine::Camera>().orthographicSize = kGameCameraSize;
  }
}

LevelBench::~LevelBench() {
  // The engine goes first, while its data folder still exists. The error code keeps a failed
  // removal from throwing out of the destructor.
  engine_.reset();
  ResourceManager::ClearCache();
  GameConfig::ResetToDefaults();
  std::error_code ec;
  std::filesystem::remove_all(data_, ec);
}

void LevelBench::SetDrawing(bool on) {
  auto& hooks = GetWorld().hooks().render;
  // The emptiness tests make repeated calls harmless: a second "off" can't replace the saved hooks
  // with an empty list.
  if (on && hooks.empty()) {
    hooks = std::move(paused_);
  } else if (!on && !hooks.empty()) {
    paused_ = std::move(hooks);
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    hooks.clear();
  }
}

void LevelBench::RunFrames(int n) {
  for (int i = 0; i < n; ++i) engine_->frame();
}

void LevelBench::RunFor(double seconds) {
  // The small allowance keeps rounding in the summed clock from costing an extra frame.
  const double end = GetWorld().clock().now() + seconds - 1e-9;
  while (GetWorld().clock().now() < end) engine_->frame();
}

bool LevelBench::HasLevelFile(int n) { return GetWorld().resources().exists(ResourceManager::GetLevelPath(n), {".json"}); }

// The fields are set before the frame that starts the component.
LevelTryout* LevelBench::Play(int n) {
  engine::SceneObject& o = GetWorld().createObject("LevelTryout");
  LevelTryout& tryout = o.addComponent<LevelTryout>();
  tryout.m_PrefabNumber = n;
  if (engine::SceneObject* title = GetWorld().find("Title")) tryout.m_Title = title->getComponent<engine::TextMesh>();
  RunFrames(1);
  return &tryout;
}

// Does nothing without samples or a main camera. Otherwise n samples take n + 1 frames.
void LevelBench::DrawStroke(const std::vector<engine::Vec2>& samples) {
  if (samples.empty()) return;
  engine::Camera* cam = GetWorld().mainCamera();
  if (!cam) return;
  auto screen = [cam](engine::Vec2 w) {
    const engine::Vec3 s = cam->worldToScreenPoint({w.x, w.y, 0});
    return engine::Vec2{s.x, s.y};
  };
  engine::Input& input = GetWorld().input();
  input.push({engine::InputEvent::Kind::Down, 0, screen(samples.front())});
  RunFrames(1);
  for (size_t i = 1; i < samples.size(); ++i) {
    input.push({engine::InputEvent::Kind::Move, 0, screen(samples[i])});
    RunFrames(1);
  }
  input.push({engine::InputEvent::Kind::Up, 0, screen(samples.back())});
  RunFrames(1);
}

}  // namespace ink::levels
