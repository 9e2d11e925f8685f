/*
 * Checks the on-screen frame figures in two ways. Plain tests call the colour choice and the text
 * formatting directly, with no world behind them. Fixture tests run the overlay in a world, where
 * test mode decides whether it stays, shows or destroys itself, and where a single instance is
 * kept.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/text.h"
#include "tests/support/engine_fixture.h"
#include "utils/application.h"
#include "utils/constants.h"
#include "utils/my_mini_profiler.h"
#include "utils/utils_components.h"

using namespace ink;

namespace {

class MiniProfilerTest : public test::EngineFixture {
 protected:
  void SetUp() override { RegisterUtilsComponents(world().registry()); }
  // The target frame rate is set through a static call and would otherwise carry over into later
  // tests.
  void TearDown() override { Application::setTargetFrameRate(-1); }
};

TEST(MiniProfilerFigures, ColourThresholds) {
  MyMiniProfiler p;
  struct Case {
    float fps;
    // A pointer to member names the expected field, so the cases follow whatever colours p holds.
    engine::Color MyMiniProfiler::*colour;
  };
  // Each limit is tried from both sides: 29.9 is still bad and 30 already warning, so a limit
  // belongs to the better band.
  const Case cases[] = {{0, &MyMiniProfiler::colorBad},        {29.9f, &MyMiniProfiler::colorBad},
                        {30, &MyMiniProfiler::colorWarning},   {39.9f, &MyMiniProfiler::colorWarning},
                        {40, &MyMiniProfiler::colorMedium},    {49.9f, &MyMiniProfiler::colorMedium},
                        {50, &MyMiniProfiler::colorGood},      {120, &MyMiniProfiler::colorGood}};
  for (const Case& c : cases) EXPECT_EQ(p.ColorFor(c.fps), p.*c.colour) << c.fps;
  EXPECT_EQ(p.colorWarning, (engine::Color{1, 235.0f / 255.0f, 4.0f / 255.0f, 1}));
}

TEST(MiniProfilerFigures, FrameText) {
  // The measured rate is cut, not rounded: 58.7 gives 58. The size keeps two decimals.
  EXPECT_EQ(MyMiniProfiler::FrameText(58.7f, 60, 6.1f), "58/60 6.10");
  EXPECT_EQ(MyMiniProfiler::FrameText(0, -1, 0), "0/-1 0.00");
  // 6.125 is exact in binary, so it is a true midpoint; rounding half to even would give 6.12.
  EXPECT_EQ(MyMiniProfiler::FrameText(59.999f, -1, 6.125f), "59/-1 6.13");  // a midpoint rounds away from zero
  EXPECT_EQ(MyMiniProfiler::FrameText(144.2f, 120, 12.344f), "144/120 12.34");
}

TEST_F(MiniProfilerTest, DestroysItselfOutsideTestMode) {
  ScopedTestMode off(false);
  MyMiniProfiler* p = MyMiniProfiler::getInstance();
  ASSERT_NE(p, nullptr);
  // p dangles once the overlay has destroyed itself, so only the handle may be asked afterwards.
  engine::Handle<MyMiniProfiler> h(p);
  p->Show();
  runFrames(2);
  EXPECT_FALSE(h.alive());
  EXPECT_EQ(world().find("MyMiniProfiler"), nullptr);
}

TEST_F(MiniProfilerTest, ShowsFramesInTestMode) {
  ScopedTestMode on(true);
  Application::setTargetFrameRate(60);
  MyMiniProfiler* p = MyMiniProfiler::getInstance();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->gameObject().name(), "MyMiniProfiler");
  EXPECT_EQ(p->gameObject().scene(), engine::kPersistentScene);
  EXPECT_EQ(MyMiniProfiler::getInstance(), p);
  runFrames(10);
  ASSERT_TRUE(p->lbFPS.alive());
  // 640 x 1136 pixels at 326 dpi: a 4.00-inch diagonal; 60 frames a second.
  EXPECT_NEAR(p->screenSize, std::sqrt(640.0f * 640.0f + 1136.0f * 1136.0f) / 326.0f, 1e-4);
  const std::string& text = p->lbFPS->text;
  // The diagonal is sqrt(1700096), about 1303.88 pixels, and divided by 326 gives 3.9996, printed
  // as 4.00. A measured rate just under 60 is cut to 59, so both texts are right.
  EXPECT_TRUE(text == "60/60 4.00" || text == "59/60 4.00") << text;
  EXPECT_EQ(p->lbFPS->color, p->colorGood);

  p->Hide();
  EXPECT_FALSE(p->gameObject().activeSelf());
  p->Show();
  EXPECT_TRUE(p->gameObject().activeSelf());

  // A second overlay goes away; the first stays the instance.
  engine::SceneObject* second = world().instantiate(MyMiniProfiler::kResourcePath);
  // Instantiating the resource bypasses getInstance, which would have handed back the first
  // overlay.
  ASSERT_NE(second, nullptr);
  engine::Handle<engine::SceneObject> secondHandle(second);
  runFrames(1);
  EXPECT_FALSE(secondHandle.alive());
  EXPECT_EQ(MyMiniProfiler::instance.get(), p);
}

TEST_F(MiniProfilerTest, ShowDoesNothingOutsideTestMode) {
  ScopedTestMode on(true);
  MyMiniProfiler* p = MyMiniProfiler::getInstance();
  ASSERT_NE(p, nullptr);
  // Hidden first, so a Show that took effect would be visible in activeSelf.
  p->Hide();
  ScopedTestMode off(false);
  p->Show();
  EXPECT_FALSE(p->gameObject().activeSelf());
}

}  // namespace
