#pragma once
// A headless engine ready to play levels: the game's component types
// registered, the tunables at their defaults, and a resources folder that
// is the project's own (linked entry by entry) plus the test's extra files
// under "Test/". Helpers build a level in code, load a level asset, sample
// points along a path and count console lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/components/skeleton_animation.h"
#include "engine/components/sprite_renderer.h"
#include "engine/core/camera.h"
#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/tween/tween_service.h"
#include "gameplay/game_config.h"
#include "gameplay/game_level_controller.h"
#include "gameplay/gameplay_components.h"
#include "gameplay/hint_point_controller.h"
#include "gameplay/icon_success_controller.h"
#include "gameplay/resource_manager.h"
#include "sound/sound_components.h"
#include "tests/support/engine_fixture.h"
#include "utils/utils_components.h"

namespace gameplay_test {

// Skeletons for pictures: one bone "b" whose x tells which animation poses it.
inline const char* kSkeletonAllThree = R"({"bones": [{"name": "root"}, {"name": "b", "parent": "root"}],
  "slots": [{"name": "s", "bone": "b", "attachment": "d", "attachments": {"d": {"type": "circle", "radius": 0.3}}}],
  "animations": {
    "before":   {"duration": 1, "bones": {"b": {"translate": [{"time": 0, "x": 1}, {"time": 1, "x": 1.5}]}}},
    "complete": {"duration": 2, "bones": {"b": {"translate": [{"time": 0, "x": 2}, {"time": 2, "x": 2.5}]}}},
    "after":    {"duration": 1, "bones": {"b": {"translate": [{"time": 0, "x": 3}, {"time": 1, "x": 3.5}]}}}}})";
inline const char* kSkeletonAfterOnly = R"({"bones": [{"name": "root"}, {"name": "b", "parent": "root"}],
  "animations": {"after": {"duration": 1, "bones": {"b": {"translate": [{"time": 0, "x": 3}]}}}}})";
inline const char* kSkeletonNoAnimations = R"({"bones": [{"name": "root"}, {"name": "b", "parent": "root"}]})";

class LevelFixture : public test::EngineFixture {
 protected:
  void SetUp() override {
    const std::filesystem::path project = std::filesystem::path(INK_SOURCE_DIR) / "resources";
    for (const auto& entry : std::filesystem::directory_iterator(project))
      std::filesystem::create_directory_symlink(entry.path(), resources_.path() / entry.path().filename());
    writeResource("Test/pic_all.json", kSkeletonAllThree);
    writeResource("Test/pic_after_only.json", kSkeletonAfterOnly);
    writeResource("Test/pic_none.json", kSkeletonNoAnimations);
    engine::EngineOptions o = defaultOptions();
    o.resourcesDir = resources_.path();
    boot(o);

    ink::GameConfig::ResetToDefaults();
    ink::ResourceManager::ClearCache();
    ink::RegisterUtilsComponents(world().registry());
    ink::RegisterSoundComponents(world().registry());
    ink::RegisterGameplayComponents(world().registry());
  }
  void TearDown() override {
    ink::GameConfig::ResetToDefaults();
    ink::ResourceManager::ClearCache();
  }

  void writeResource(const std::string& relative, const std::string& text) {
    test::writeFile(resources_.path() / relative, text);
  }

  // An instance of the level asset n, or a failed assertion.
  ink::GameLevelController* loadLevel(int n) {
    auto tmpl = ink::ResourceManager::LoadLevel(n);
    EXPECT_NE(tmpl, nullptr) << "Levels/LV_" << n;
    if (!tmpl) return nullptr;
    engine::SceneObject* o = world().instantiate(*tmpl);
    EXPECT_NE(o, nullptr);
    return o ? o->getComponent<ink::GameLevelController>() : nullptr;
  }

  // A level built in code: root "Level" with the controller, "HintPoints",
  // and the before/after pictures carrying skeletons at these resource
  // paths (none for an empty path).
  struct Built {
    ink::GameLevelController* level = nullptr;
    engine::SceneObject* root = nullptr;
    engine::SceneObject* hints = nullptr;
    engine::SceneObject* before = nullptr;
    engine::SceneObject* after = nullptr;
  };
  Built buildLevel(const std::vector<engine::Vec2>& points, const std::string& beforeSkeleton = "Test/pic_all",
                   const std::string& afterSkeleton = "Test/pic_all") {
    Built b;
    b.root = &world().createObject("Level");
    b.hints = &world().createObject("HintPoints");
    b.hints->transform().setParent(&b.root->transform(), false);
    auto picture = [&](const char* name, const std::string& skeleton) {
      engine::SceneObject& o = world().createObject(name);
      o.transform().setParent(&b.root->transform(), false);
      engine::SceneObject& art = world().createObject("Art");  // the skeleton sits below the picture object
      art.transform().setParent(&o.transform(), false);
      if (!skeleton.empty()) {
        auto& anim = art.addComponent<engine::SkeletonAnimation>();
        anim.skeletonPath = skeleton;
        anim.load();
      }
      return &o;
    };
    b.before = picture("Before", beforeSkeleton);
    b.after = picture("After", afterSkeleton);
    b.level = &b.root->addComponent<ink::GameLevelController>();
    b.level->m_Level.m_Level = 7;
    b.level->m_Level.m_PathType = ink::LevelModel::PathType::Close;
    b.level->m_Level.m_ListHintPos = points;
    b.level->m_HintPointsParent = b.hints;
    b.level->m_ObjShowBefore = b.before;
    b.level->m_ObjShowAfter = b.after;
    return b;
  }

  // The hint point objects under a parent, in hierarchy order (not those
  // waiting for their end-of-frame destroy).
  static std::vector<ink::HintPointController*> hintPointsUnder(const engine::SceneObject& parent) {
    std::vector<ink::HintPointController*> out;
    for (auto* hp : parent.getComponentsInChildren<ink::HintPointController>(true)) {
      if (!hp->gameObject().destroyPending()) out.push_back(hp);
    }
    return out;
  }

  // Points every `step` world units along the polyline through `points`
  // (back to the first when closed), as a finger moving along it adds them.
  static std::vector<engine::Vec2> sampleAlong(const std::vector<engine::Vec2>& points, bool closed, float step) {
    std::vector<engine::Vec2> out;
    if (points.empty()) return out;
    std::vector<engine::Vec2> path = points;
    if (closed) path.push_back(points.front());
    out.push_back(path.front());
    for (size_t i = 0; i + 1 < path.size(); ++i) {
      const engine::Vec2 a = path[i], b = path[i + 1];
      const float len = engine::Vec2::distance(a, b);
      const int n = std::max(1, static_cast<int>(std::ceil(len / step)));
      for (int k = 1; k <= n; ++k) out.push_back(a + (b - a) * (static_cast<float>(k) / static_cast<float>(n)));
    }
    return out;
  }
  // A finger along the path through the main camera: down at its first
  // point, one move per frame of at most `step` world units, up at its last.
  void drawThrough(const std::vector<engine::Vec2>& path, float step = 0.3f) {
    engine::Camera* cam = world().mainCamera();
    ASSERT_NE(cam, nullptr);
    auto screen = [&](engine::Vec2 w) {
      const engine::Vec3 s = cam->worldToScreenPoint({w.x, w.y, 0});
      return engine::Vec2{s.x, s.y};
    };
    const std::vector<engine::Vec2> samples = sampleAlong(path, false, step);
    world().input().push({engine::InputEvent::Kind::Down, 0, screen(samples.front())});
    runFrames(1);
    for (size_t i = 1; i < samples.size(); ++i) {
      world().input().push({engine::InputEvent::Kind::Move, 0, screen(samples[i])});
      runFrames(1);
    }
    world().input().push({engine::InputEvent::Kind::Up, 0, screen(samples.back())});
    runFrames(1);
  }

  static float pathLength(const std::vector<engine::Vec2>& points) {
    float len = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i) len += engine::Vec2::distance(points[i], points[i + 1]);
    return len;
  }

  int warnings(const std::string& text) {
    int n = 0;
    for (const auto& l : console().lines()) {
      if (l.level == engine::LogLevel::Warning && l.text == text) ++n;
    }
    return n;
  }

 private:
  test::TempDir resources_{"ink-level-res"};
};

}  // namespace gameplay_test
