// The canvas scaler's aspect classes and the safe area.
#include <gtest/gtest.h>

#include "tests/ui/ui_kit_fixture.h"
#include "ui/screen_adaptation.h"

namespace ui_kit_test {
namespace {

using ink::MyCanvasScaler;
using MT = MyCanvasScaler::MatchType;

// Checks how MyCanvasScaler turns the screen's height-to-width ratio into a scaler match, and how
// MySafeAreaDetector turns the device's safe area into anchors. Screen sizes are set on the
// simulated device; the scaler is then updated by a direct call or on waking, while the detector
// needs a frame to run.
class ScreenAdaptationTest : public UiKitFixture {};

TEST_F(ScreenAdaptationTest, TheAspectClassPicksTheMatch) {
  engine::SceneObject& o = world().createObject("Canvas");
  o.addComponent<engine::Canvas>();
  auto& scaler = o.addComponent<engine::CanvasScaler>();
  auto& my = o.addComponent<MyCanvasScaler>();
  // Three different values, so the resulting match tells which aspect class was chosen.
  my.m_MT_Medium = MT::Middle;
  my.m_MT_Long = MT::Height;
  my.m_MT_Square = MT::Width;
  const struct {
    int w, h;
    MT type;
    float match;
  } cases[] = {
      {1080, 1920, MT::Middle, 0.5f},  // portrait 16:9
      {1080, 2400, MT::Middle, 0.5f},  // portrait tall: every portrait screen is "medium"
      {1536, 2048, MT::Middle, 0.5f},  // portrait tablet
      {1920, 1080, MT::Middle, 0.5f},  // landscape exactly 16:9 (ratio 0.5625)
      {2340, 1080, MT::Height, 1.0f},  // landscape wider than 16:9
  };
  for (const auto& c : cases) {
    world().device().setScreenSize(c.w, c.h);
    my.UpdateCanvasScaler();
    EXPECT_EQ(my.m_MatchType, c.type) << c.w << "x" << c.h;
    EXPECT_EQ(scaler.matchWidthOrHeight, c.match) << c.w << "x" << c.h;
    EXPECT_EQ(scaler.referenceResolution, MyCanvasScaler::DESIGN_SIZE);
    // The ratio is height over width: 1920x1080 gives 0.5625 and still counts as medium, 2340x1080
    // gives about 0.46 and counts as long, and portrait screens lie above 1.
    EXPECT_FLOAT_EQ(my.ratio, static_cast<float>(c.h) / static_cast<float>(c.w));
  }
  // The reverse mapping: exactly 0 and exactly 1 are the two ends, and a value between them is
  // Middle.
  EXPECT_EQ(MyCanvasScaler::GetMatchType(0), MT::Width);
  EXPECT_EQ(MyCanvasScaler::GetMatchType(1), MT::Height);
  EXPECT_EQ(MyCanvasScaler::GetMatchType(0.3f), MT::Middle);
}

TEST_F(ScreenAdaptationTest, WithoutACanvasScalerOnlyTheRatioIsRecorded) {
  world().device().setScreenSize(1080, 2340);
  engine::SceneObject& o = world().createObject("Bare");
  auto& my = o.addComponent<MyCanvasScaler>();  // updates when it wakes
  EXPECT_FLOAT_EQ(my.ratio, 2340.0f / 1080.0f);
  // The component must not add the missing scaler by itself.
  EXPECT_EQ(o.getComponent<engine::CanvasScaler>(), nullptr);
}

TEST_F(ScreenAdaptationTest, TheSafeAreaIsAppliedOnceAsAnchors) {
  engine::EngineOptions opts = defaultOptions();
  opts.screenWidth = 1080;
  opts.screenHeight = 2340;
  opts.safeArea = engine::Rect{0, 0, 1080, 2240};  // a 100-pixel notch at the top
  boot(opts);
  registerKit();
  engine::SceneObject& canvas = world().createObject("Canvas");
  canvas.addComponent<engine::Canvas>();
  engine::SceneObject& o = world().createObject("SafeArea");
  o.transform().setParent(&canvas.transform(), false);
  auto& rt = o.addComponent<engine::RectTransform>();
  // Filling the parent first makes the anchors plain fractions of the screen.
  rt.stretch();
  auto& safe = o.addComponent<ink::MySafeAreaDetector>();
  runFrames(1);
  EXPECT_TRUE(safe.m_AppliedSafeArea);
  EXPECT_EQ(rt.anchorMin, (engine::Vec2{0, 0}));
  EXPECT_FLOAT_EQ(rt.anchorMax.x, 1);
  // The area starts at y = 0 and is 2240 of 2340 pixels high, so the top anchor falls to about
  // 0.957 and the bottom one stays at 0.
  EXPECT_FLOAT_EQ(rt.anchorMax.y, 2240.0f / 2340.0f);
  EXPECT_NEAR(rt.screenRect().height, 2240, 0.5f);
  EXPECT_EQ(safe.lastSafeArea, (engine::Rect{0, 0, 1080, 2240}));

  // Following this area would move anchorMin.x to 40/1080, about 0.037, and anchorMax.y to 1; the
  // old values must remain.
  world().device().setSafeArea({40, 0, 1000, 2340});  // turned: not followed
  runFrames(2);
  EXPECT_FLOAT_EQ(rt.anchorMin.x, 0);
  EXPECT_FLOAT_EQ(rt.anchorMax.y, 2240.0f / 2340.0f);
}

}  // namespace
}  // namespace ui_kit_test
