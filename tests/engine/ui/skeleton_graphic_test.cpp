/*
 * Plays a real skeleton animation inside a UI rectangle and checks its clock, its bone poses and
 * the pixels it draws. The flag's JSON is read from the source tree into the test's resources,
 * then loaded either by a direct call or through a prefab document. Frames have to run before the
 * clock or the pose can be checked, since they are what advances the animation. The last tests
 * cover a skeleton that is missing, malformed or never named.
 */
#include <gtest/gtest.h>

#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/ui/skeleton_graphic.h"
#include "engine/ui/ui_registry.h"
#include "tests/engine/ui/ui_test_support.h"

using namespace engine;
using namespace ui_test;

namespace {

class SkeletonGraphicTest : public DrawFixture {
 protected:
  // Overriding SetUp replaces the base version, so it is called by hand and first, before anything
  // here relies on the drawing fixture. The file is stored with its extension, while load() is
  // given the path without it.
  void SetUp() override {
    DrawFixture::SetUp();
    addResource("Anim/flag.json", test::readFile(std::filesystem::path(INK_SOURCE_DIR) / "resources/Anim/flag.json"));
    canvas = &makeCanvas();
  }
  // The flag with its origin at screen (220, 200).
  SkeletonGraphic& makeFlag() {
    // An ASSERT cannot be used in a function that returns a value, so the helper records a failed
    // load with EXPECT and carries on.
    auto& flag = makeRect(*canvas, "Flag", {220, 200, 200, 400}).gameObject().addComponent<SkeletonGraphic>();
    EXPECT_TRUE(flag.load("Anim/flag"));
    return flag;
  }
  // Compares red, green and blue only, with a little room for rounding; alpha is ignored.
  static bool near(Rgba8 a, Rgba8 b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
  }
  SceneObject* canvas = nullptr;
};

}  // namespace

TEST_F(SkeletonGraphicTest, PlaysBeforeLoopingAndDrawsInItsRect) {
  SkeletonGraphic& flag = makeFlag();
  for (const char* name : {"before", "complete", "after"}) EXPECT_TRUE(flag.hasAnimation(name)) << name;
  ASSERT_TRUE(flag.setAnimation(0, "before", true));
  const int cloth = flag.skeleton().data().findBone("cloth");
  // The index is cast to size_t below, where a negative result would become a huge one.
  ASSERT_GE(cloth, 0);

  runFor(2.5);
  Handle<anim::TrackEntry> entry = flag.current(0);
  ASSERT_TRUE(entry);
  EXPECT_EQ(flag.currentAnimationName(), "before");
  EXPECT_TRUE(entry->loop());
  EXPECT_GT(entry->trackTime(), 2.4f);
  EXPECT_TRUE(entry->completed());  // one loop done, still playing
  // The loop lasts 2 seconds: trackTime keeps growing over the repeats, while animationTime starts
  // again with each loop.
  EXPECT_NEAR(entry->animationTime(), entry->trackTime() - 2.0f, 1e-4f);
  // "before" holds the cloth 1.4 down and sways it between 0 and -4 degrees.
  const anim::BonePose pose = flag.skeleton().bones()[static_cast<size_t>(cloth)];
  EXPECT_NEAR(pose.position.y, 2.5f - 1.4f, 1e-4f);
  EXPECT_LT(pose.rotation, -0.5f);
  EXPECT_GT(pose.rotation, -4.0f);
  runFrames(1);
  // The pose above is a copy, so it still holds the old angle after the extra frame and shows that
  // the cloth is moving.
  EXPECT_NE(flag.skeleton().bones()[static_cast<size_t>(cloth)].rotation, pose.rotation);

  // The pole (#6b4a2b) stands on the origin, the greyed cloth (#9a8f8f) hangs
  // 110 units up; 100 pixels per skeleton unit.
  RgbaImage img = draw();
  // Screen y = 300 is 100 pixels, or one skeleton unit, above the origin, which is on the pole.
  EXPECT_TRUE(near(img.atScreen(220, 300), {0x6b, 0x4a, 0x2b, 255})) << img.atScreen(220, 300);
  EXPECT_TRUE(near(img.atScreen(240, 280), {0x9a, 0x8f, 0x8f, 255})) << img.atScreen(240, 280);
  EXPECT_EQ(img.atScreen(200, 300), kBlack);

  // The graphic's colour tints every attachment.
  flag.color = Color{1, 1, 1, 0};
  img = draw();
  // A colour with zero alpha leaves nothing to draw, so the pole's pixel is the black background
  // again.
  EXPECT_EQ(img.atScreen(220, 300), kBlack);
}

TEST_F(SkeletonGraphicTest, AdvancesOnScaledGameTime) {
  SkeletonGraphic& flag = makeFlag();
  flag.setAnimation(0, "before", true);
  runFrames(11);  // the first frame has no time
  const double t0 = flag.current()->trackTime();
  // Eleven frames give ten steps of time, because the first contributes none.
  EXPECT_NEAR(t0, 10 * kStep, 1e-4);
  world().setTimeScale(0);
  runFrames(5);
  // Exact equality is right here: with the world's time scale at 0 the five frames add nothing at
  // all.
  EXPECT_EQ(flag.current()->trackTime(), t0);
  world().setTimeScale(1);
  flag.timeScale = 2;
  runFrames(5);
  // The graphic's own timeScale multiplies the world's, so five frames at double speed add ten
  // steps.
  EXPECT_NEAR(flag.current()->trackTime(), t0 + 10 * kStep, 1e-4);
}

TEST_F(SkeletonGraphicTest, ComesFromADocumentAndPlaysItsAnimation) {
  // The type names in the document are looked up in this registry, so it has to be filled before
  // instantiate().
  registerUiComponents(world().registry());
  addResource("Prefabs/flag_ui.json", R"({"roots": [{"name": "FlagUi", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                           "anchoredPosition": [220, 200], "sizeDelta": [200, 400]}},
      {"type": "SkeletonGraphic", "fields": {"skeleton": "Anim/flag", "animation": "before", "loop": true,
                                             "pixelsPerUnit": 50, "color": [1, 1, 1, 1]}}]}]})");
  SceneObject* o = world().instantiate("Prefabs/flag_ui", &canvas->transform());
  ASSERT_NE(o, nullptr);
  auto* flag = o->getComponent<SkeletonGraphic>();
  ASSERT_NE(flag, nullptr);
  EXPECT_TRUE(flag->loaded());
  EXPECT_EQ(flag->currentAnimationName(), "before");
  runFrames(3);
  // Half the scale: the pole's top (2.6 units) is 130 pixels up.
  const RgbaImage img = draw();
  // At 50 pixels per unit this point is 120 pixels or 2.4 units up, still on the pole; the next
  // one, at 2.8 units, is above its top.
  EXPECT_TRUE(near(img.atScreen(220, 320), {0x6b, 0x4a, 0x2b, 255})) << img.atScreen(220, 320);
  EXPECT_EQ(img.atScreen(220, 340), kBlack);
}

TEST_F(SkeletonGraphicTest, MissingSkeletonWarnsAndStaysEmpty) {
  auto& flag = makeRect(*canvas, "Flag", {220, 200, 200, 400}).gameObject().addComponent<SkeletonGraphic>();
  EXPECT_FALSE(flag.load("Anim/none"));
  EXPECT_TRUE(console().contains(LogLevel::Warning, "Anim/none"));
  EXPECT_FALSE(flag.setAnimation(0, "before", true));
  EXPECT_EQ(flag.currentAnimationName(), "");
  runFrames(2);
  // Every pixel of the 640 x 1136 screen is black, so the failed load left nothing to draw.
  EXPECT_EQ(count(draw(), kBlack), 640 * 1136);
  addResource("Anim/bad.json", R"({"bones": [{"name": "root", "rotation": "x"}]})");
  // The file exists and is valid JSON, but a rotation must be a number. The load fails and the
  // warning names the field.
  EXPECT_FALSE(flag.load("Anim/bad"));
  EXPECT_TRUE(console().contains(LogLevel::Warning, "rotation"));
}

TEST_F(SkeletonGraphicTest, WithoutAPathItPosesNothingAndWarnsNothing) {
  auto& o = makeRect(*canvas, "Empty", {220, 200, 200, 200}).gameObject();
  // The component is added while the object is inactive, so it first becomes active below with its
  // skeleton path still empty.
  o.setActive(false);
  auto& graphic = o.addComponent<SkeletonGraphic>();
  o.setActive(true);
  runFrames(5);
  EXPECT_FALSE(graphic.loaded());
  EXPECT_FALSE(console().contains(LogLevel::Warning, "apply()"));
  EXPECT_FALSE(graphic.setAnimation(0, "idle", true));
  runFrames(2);
  EXPECT_FALSE(console().contains(LogLevel::Warning, "apply()"));
}
