// The three hand-made level assets: their data, their pictures, the
// authoring step on them, and play through the stroke component with the
// default tuning. With INK_LEVEL_PREVIEW_DIR set, the frames of each
// picture's states are also written there as PNG files, for a look by eye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/components/render_system.h"
#include "engine/core/camera.h"
#include "engine/core/input.h"
#include "engine/render/renderer.h"
#include "gameplay/drawing_physics_2d.h"
#include "tests/gameplay/level_test_support.h"

namespace gameplay_test {
namespace {

using engine::Vec2;
using ink::GameConfig;
using ink::GameLevelController;

class LevelAsset : public LevelFixture, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    loadScene("LevelPreview");
  }
  GameLevelController* level() {
    if (!level_) level_ = loadLevel(GetParam());
    return level_;
  }
  std::vector<Vec2> points() { return level()->m_Level.m_ListHintPos; }

  // A DrawingPhysics2D wired the way the game session wires it: every added
  // point goes to the level; a lifted stroke is judged with the tunable
  // factor, then erased.
  void wireStroke() {
    engine::SceneObject& pencil = world().createObject("Pencil");
    engine::SceneObject& o = world().createObject("Drawing");
    drawing_ = &o.addComponent<ink::DrawingPhysics2D>();
    drawing_->linePrefab.path = "Prefabs/Gameplay/StrokeLine";
    drawing_->m_Pencil = &pencil;
    drawing_->width = 0.12f;
    drawing_->canDraw = true;
    drawing_->userTouchCanvas = false;
    drawing_->OnDrawLine.push_back([this](Vec2 p) { level()->CheckDrawPos(p); });
    drawing_->OnDrawEnd.push_back([this] {
      const bool shortEnough = drawing_->lastDrawLength <= level()->m_Length * GameConfig::CF_PATH_LENGTH_MAX;
      const bool allTouched = shortEnough && level()->CheckIsDrawAllHintPoints();
      lastStroke_ = drawing_->lastDrawLength;
      drawing_->ClearLines();
      if (allTouched) {
        ++accepted_;
        level()->EndLevel();
      } else {
        ++rejected_;
        level()->ResetHintPointState();
      }
    });
    runFrames(1);
  }

  void shot(const std::string& state) {
    const char* dir = std::getenv("INK_LEVEL_PREVIEW_DIR");
    if (!dir || !*dir) return;
    std::filesystem::create_directories(dir);
    engine::RenderSystem* r = engine().render();
    ASSERT_NE(r, nullptr);
    engine::savePngImage(r->readPixels(),
                         std::filesystem::path(dir) / ("LV_" + std::to_string(GetParam()) + "_" + state + ".png"));
  }
  // Pixels of the picture's band of the screen that stand out clearly from
  // the sheet (the faint rules and the ghost fill do not).
  int inkedPixels() {
    engine::Camera* cam = world().mainCamera();
    const engine::RgbaImage img = engine().render()->readPixels();
    const engine::Color sheet{1.0f, 0xFC / 255.0f, 0xF4 / 255.0f, 1};
    int count = 0;
    for (int y = 0; y < 1136; y += 2) {
      const engine::Vec3 w = cam->screenToWorldPoint({0, static_cast<float>(y), 0});
      if (w.y < -3.6f || w.y > 3.6f) continue;
      for (int x = 0; x < 640; x += 2) {
        const engine::Rgba8 p = img.atScreen(x, y);
        const float diff = std::abs(p.r / 255.0f - sheet.r) + std::abs(p.g / 255.0f - sheet.g) +
                           std::abs(p.b / 255.0f - sheet.b);
        if (diff > 120 / 255.0f) ++count;
      }
    }
    return count;
  }
  Pixel pixelAtWorld(Vec2 w) {
    const engine::Vec3 s = world().mainCamera()->worldToScreenPoint({w.x, w.y, 0});
    return pixelAt(static_cast<int>(s.x), static_cast<int>(s.y));
  }

  GameLevelController* level_ = nullptr;
  ink::DrawingPhysics2D* drawing_ = nullptr;
  int accepted_ = 0;
  int rejected_ = 0;
  float lastStroke_ = 0;
};

TEST_P(LevelAsset, HoldsItsHintPointsInsideThePlayArea) {
  ASSERT_NE(level(), nullptr);
  const ink::LevelModel& m = level()->m_Level;
  EXPECT_EQ(m.m_Level, GetParam());
  EXPECT_EQ(m.m_PathType, ink::LevelModel::PathType::Close);
  const std::vector<Vec2> pts = points();
  ASSERT_GE(pts.size(), 3u);
  for (size_t i = 0; i < pts.size(); ++i) {
    EXPECT_GE(pts[i].x, -2.6f);
    EXPECT_LE(pts[i].x, 2.6f);
    EXPECT_GE(pts[i].y, -3.4f);
    EXPECT_LE(pts[i].y, 3.4f);
    for (size_t j = i + 1; j < pts.size(); ++j) EXPECT_GE(Vec2::distance(pts[i], pts[j]), 1.6f) << i << "-" << j;
  }
  level()->StartLevel();
  ASSERT_EQ(level()->m_ListHintPoint.size(), pts.size());
  float perimeter = pathLength(pts) + Vec2::distance(pts.back(), pts.front());
  EXPECT_NEAR(level()->m_Length, perimeter, 1e-4);

  ASSERT_TRUE(level()->m_SkeletonAnimBefore);
  ASSERT_TRUE(level()->m_SkeletonAnimAfter);
  EXPECT_NE(level()->m_SkeletonAnimBefore->findAnimation("before"), nullptr);
  runFrames(1);
  level()->EndLevel();  // the after picture loads once shown
  EXPECT_NE(level()->m_SkeletonAnimAfter->findAnimation("complete"), nullptr);
  EXPECT_NE(level()->m_SkeletonAnimAfter->findAnimation("after"), nullptr);
  for (const auto& line : console().lines()) {
    EXPECT_NE(line.level, engine::LogLevel::Warning) << line.text;
    EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
  }
}

// The stored record is what the authoring step makes of the asset's own
// hand-placed hint points and icon, and a written level reads back the same.
TEST_P(LevelAsset, AuthoringReproducesTheStoredDataAndRoundTrips) {
  ASSERT_NE(level(), nullptr);
  const ink::LevelModel stored = level()->m_Level;
  const float storedLength = level()->m_Length;
  level()->m_Level.m_ListHintPos.clear();
  level()->m_Level.m_IconSuccessPos = {};
  level()->UpdateLevelData();
  const ink::LevelModel& made = level()->m_Level;
  ASSERT_EQ(made.m_ListHintPos.size(), stored.m_ListHintPos.size());
  for (size_t i = 0; i < made.m_ListHintPos.size(); ++i) {
    EXPECT_FLOAT_EQ(made.m_ListHintPos[i].x, stored.m_ListHintPos[i].x) << i;
    EXPECT_FLOAT_EQ(made.m_ListHintPos[i].y, stored.m_ListHintPos[i].y) << i;
  }
  EXPECT_FLOAT_EQ(made.m_IconSuccessPos.x, stored.m_IconSuccessPos.x);
  EXPECT_FLOAT_EQ(made.m_IconSuccessPos.y, stored.m_IconSuccessPos.y);
  EXPECT_EQ(made.m_LevelIndex, GetParam()) << "the level table plays asset n as level n";
  EXPECT_NEAR(level()->m_Length, storedLength, 1e-4);

  const engine::Json written = engine::ObjectTemplate::write({&level()->gameObject()}, world().registry());
  std::string error;
  auto reread = engine::ObjectTemplate::parse(written, "Levels/LV_written", &error);
  ASSERT_NE(reread, nullptr) << error;
  engine::SceneObject* copy = world().instantiate(*reread);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(engine::ObjectTemplate::write({copy}, world().registry()), written);
}

TEST_P(LevelAsset, IsWonByOneStrokeThroughItsPoints) {
  ASSERT_NE(level(), nullptr);
  int completions = 0;
  level()->OnLevelComplete = [&] { ++completions; };
  level()->UpdateUI();
  level()->StartLevel();
  wireStroke();

  // Only part of the way round: rejected, and the points are untouched again.
  std::vector<Vec2> part = points();
  part.pop_back();
  drawThrough(part);
  EXPECT_EQ(rejected_, 1);
  EXPECT_EQ(accepted_, 0);
  for (const auto& h : level()->m_ListHintPoint) EXPECT_FALSE(h->IS_DRAW);

  // Every point, but three times round: too long for the default factor.
  std::vector<Vec2> thrice;
  for (int k = 0; k < 3; ++k) {
    for (Vec2 p : points()) thrice.push_back(p);
  }
  thrice.push_back(points().front());
  drawThrough(thrice);
  EXPECT_EQ(rejected_, 2);
  EXPECT_GT(lastStroke_, level()->m_Length * GameConfig::CF_PATH_LENGTH_MAX * 0.99f);

  // Once round, from the last point backwards: accepted.
  const std::vector<Vec2> pts = points();
  std::vector<Vec2> loop(pts.rbegin(), pts.rend());
  loop.push_back(loop.front());
  drawThrough(loop);
  EXPECT_EQ(accepted_, 1);
  EXPECT_LE(lastStroke_, level()->m_Length * GameConfig::CF_PATH_LENGTH_MAX);
  runFrames(2);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(level()->m_ObjShowAfter->activeSelf());
  EXPECT_FALSE(level()->m_ObjShowBefore->activeSelf());
  EXPECT_TRUE(level()->m_IconSuccess->gameObject().activeSelf());
}

TEST_P(LevelAsset, DrawsThePictureInEveryState) {
  ASSERT_NE(level(), nullptr);
  level()->UpdateUI();
  level()->StartLevel();
  runFor(0.7);
  shot("1_before");
  const int before = inkedPixels();
  runFor(0.6);
  shot("2_before");
  level()->ShowHint();
  runFor(0.35);
  shot("3_hint_early");
  runFor(0.3);  // point 1 at the top of its pulse
  const Pixel hint = pixelAtWorld(points().front() + Vec2{0.16f, 0});  // beside the number
  EXPECT_GT(hint.r, 200);
  EXPECT_LT(hint.b, 140) << "the orange dot of hint point 1";
  runFor(0.9);
  shot("4_hint");
  level()->HideHint();
  level()->EndLevel();
  runFor(0.12);
  shot("5_complete");
  runFor(0.18);
  shot("6_complete");
  runFor(0.5);
  shot("7_after");
  runFor(1.6);
  shot("8_after");
  const int after = inkedPixels();

  EXPECT_GT(before, 150) << "the dotted outline shows";
  EXPECT_GT(after, 3 * before) << "the finished picture is filled in";
}

INSTANTIATE_TEST_SUITE_P(HandMade, LevelAsset, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& p) { return "LV_" + std::to_string(p.param); });

}  // namespace
}  // namespace gameplay_test
