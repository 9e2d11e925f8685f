// Camera fitting on tall and wide screens, the sprite that covers the view,
// the camera rig's move and shake, the follow camera's dead zones and
// limits, and the hint counter that follows the progression store.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/components/sprite_renderer.h"
#include "engine/core/camera.h"
#include "engine/ui/text.h"
#include "gameplay/camera_fitting.h"
#include "gameplay/game_data_manager.h"
#include "gameplay/gameplay_components.h"
#include "gameplay/label_hint.h"
#include "tests/support/engine_fixture.h"
#include "ui/counting_label.h"
#include "ui/ui_components.h"
#include "utils/constants.h"
#include "utils/utils_components.h"

namespace gameplay_test {
namespace {

using ink::CameraControl;
using ink::FitCamera;
using ink::MyCamera2DFollow;

// Base for the tests below. camera() creates a fresh object on each call, so a test calls it once
// per world and keeps the reference. The camera sits at x 0, y 0 and z -10, so the view is centred
// on the origin.
class CameraFittingTest : public test::EngineFixture {
 protected:
  // Looks the registry up through world() on each call, which lets the sprite test call it again
  // by hand after it boots with new options.
  void SetUp() override {
    ink::RegisterUtilsComponents(world().registry());
    ink::RegisterUiKitComponents(world().registry());
    ink::RegisterGameplayComponents(world().registry());
  }
  engine::Camera& camera() {
    engine::SceneObject& o = world().createObject("Main Camera");
    o.setTag("MainCamera");
    o.transform().setPosition({0, 0, -10});
    return o.addComponent<engine::Camera>();
  }
};

// The fit keeps the width once height / width reaches 16/9. 1920 / 1080 is 1.7778 and qualifies,
// giving a height of 11.378; 1136 / 640 is 1.775, so the height of 11.36 is kept instead.
TEST_F(CameraFittingTest, TallScreensSeeTheDesignWidthAndWideOnesItsHeight) {
  engine::Camera& cam = camera();
  FitCamera& fit = cam.gameObject().addComponent<FitCamera>();
  const struct {
    int w, h;
    bool keepWidth;
    float seenW, seenH;
  } cases[] = {
      {1080, 2340, true, 6.4f, 6.4f * 2340 / 1080},   // 9:19.5
      {1080, 2400, true, 6.4f, 6.4f * 2400 / 1080},   // 9:20
      {1080, 1920, true, 6.4f, 6.4f * 1920 / 1080},   // exactly 16:9 keeps the width
      {640, 1136, false, 6.4f, 11.36f},               // the design canvas, a hair wider than 16:9
      {1536, 2048, false, 11.36f * 1536 / 2048, 11.36f},  // 3:4 tablet
  };
  // One camera and one fit serve all the cases, so a result must not depend on the case before it.
  // The screen size has to be set before SetupCameraSize, which is called by hand as no frame runs
  // here.
  for (const auto& c : cases) {
    world().device().setScreenSize(c.w, c.h);
    fit.SetupCameraSize();
    EXPECT_EQ(fit.IsKeepWidth, c.keepWidth) << c.w << "x" << c.h;
    EXPECT_NEAR(fit.widthToBeSeen, c.seenW, 1e-3f) << c.w << "x" << c.h;
    EXPECT_NEAR(fit.heightToBeSeen, c.seenH, 1e-3f) << c.w << "x" << c.h;
    EXPECT_NEAR(cam.viewSize().x, c.seenW, 1e-3f) << c.w << "x" << c.h;
    EXPECT_NEAR(cam.viewSize().y, c.seenH, 1e-3f) << c.w << "x" << c.h;
    // Whichever side is kept, the other may only grow beyond the 6.4 x 11.36 design area: the 3:4
    // tablet sees 8.52 units across.
    EXPECT_GE(cam.viewSize().x, 6.4f - 1e-3f);
    EXPECT_GE(cam.viewSize().y, 11.36f - 1e-3f);
  }
}

TEST_F(CameraFittingTest, WithoutACameraTheFitSaysSoAndChangesNothing) {
  ink::ScopedTestMode debugLog(true);
  // A second camera in the same world shows that the fit does not fall back to one on another
  // object; its size of 3 must survive.
  engine::Camera& other = camera();
  other.orthographicSize = 3;
  world().createObject("NoCamera").addComponent<FitCamera>();
  // No frame has run, so the message has to come from adding the component itself.
  EXPECT_TRUE(console().contains("Fitcamera: no camera to setup"));
  EXPECT_EQ(other.orthographicSize, 3);
}

TEST_F(CameraFittingTest, AUnitSpriteCoversTheViewOnEveryScreen) {
  for (auto [w, h] : {std::pair{1080, 2400}, std::pair{640, 1136}, std::pair{1536, 2048}}) {
    // Here the screen size goes in through the boot options, so SetUp has to run again and the
    // objects are made anew on each pass.
    engine::EngineOptions o = defaultOptions();
    o.screenWidth = w;
    o.screenHeight = h;
    boot(o);
    SetUp();
    engine::Camera& cam = camera();
    FitCamera& fit = cam.gameObject().addComponent<FitCamera>();
    engine::SceneObject& backdrop = world().createObject("Backdrop");
    // A 1 x 1 shape makes the local scale equal the size in world units, so it can be compared
    // with viewSize directly.
    backdrop.addComponent<engine::SpriteRenderer>().shape = engine::RoundedRectShape{{1, 1}, 0};
    backdrop.addComponent<ink::SpriteFitCamera>().mFitCam = &fit;
    runFrames(2);
    EXPECT_NEAR(backdrop.transform().localScale().x, cam.viewSize().x, 1e-4f) << w << "x" << h;
    EXPECT_NEAR(backdrop.transform().localScale().y, cam.viewSize().y, 1e-4f) << w << "x" << h;
    // Corner to corner: the sprite's corners are the screen's.
    const engine::Vec3 corner = cam.worldToScreenPoint({backdrop.transform().localScale().x / 2,
                                                        backdrop.transform().localScale().y / 2, 0});
    // Half the scale is the top right corner of a sprite centred on the origin. At 1080 x 2400
    // that is about (3.2, 7.11), which must project to pixel (1080, 2400).
    EXPECT_NEAR(corner.x, w, 0.01f);
    EXPECT_NEAR(corner.y, h, 0.01f);
  }
}

TEST_F(CameraFittingTest, TheRigMovesAtItsSpeedAndSnapsAndAShakeEndsAtRest) {
  engine::SceneObject& rig = world().createObject("Rig");
  engine::SceneObject& shake = world().createObject("Shake");
  shake.transform().setParent(&rig.transform(), false);
  // The rest position is not zero, so a shake that ended by resetting to the parent's origin would
  // be caught.
  shake.transform().setLocalPosition({0.5f, -0.25f, 0});
  auto& control = rig.addComponent<CameraControl>();
  control.MainAxis = &rig;
  control.ShakeAxis = &shake;
  // A fixed seed makes the shake repeat from run to run.
  control.Random().seed(7);
  runFrames(1);
  EXPECT_FALSE(control.enabled());  // idle: no per-frame work

  // The way to (4, 3) is 5 units long and takes 0.5 s at 10 units a second, so 0.3 s is still
  // under way and 0.55 s is past the end.
  control.Move(4, 3, 0);  // speed 0: MoveSpeed (10 units a second)
  EXPECT_TRUE(control.IsMoving());
  runFor(0.3);
  EXPECT_TRUE(control.IsMoving());
  runFor(0.25);  // 5 units at 10 a second, less the snap distance
  EXPECT_FALSE(control.IsMoving());
  // Compared exactly: the move has to land on the target itself and not just near it.
  EXPECT_EQ(rig.transform().position(), (engine::Vec3{4, 3, 0}));
  EXPECT_FALSE(control.enabled());

  control.Shake(0.3f, 3, 6);
  bool moved = false;
  // The cap of 60 frames turns a shake that never ends into a failed check below instead of a
  // hang.
  for (int i = 0; i < 60 && control.IsShaking(); ++i) {
    runFrames(1);
    const engine::Vec3 p = shake.transform().localPosition();
    moved = moved || p.x != 0.5f || p.y != -0.25f;
    // With x at rest at 0.5, the shake may carry it anywhere between -0.5 and 0.5 but no further
    // out.
    EXPECT_LE(std::abs(p.x), 0.5f + 1e-4f);
  }
  EXPECT_TRUE(moved);
  EXPECT_FALSE(control.IsShaking());
  EXPECT_EQ(shake.transform().localPosition(), (engine::Vec3{0.5f, -0.25f, 0}));
  EXPECT_FALSE(control.enabled());
}

class FollowTest : public CameraFittingTest {
 protected:
  // The order matters: the sizes for the dead zone are set before the first frame starts the
  // component, and the target is handed over only after that frame.
  void SetUp() override {
    CameraFittingTest::SetUp();
    cam = &camera().gameObject();
    follow = &cam->addComponent<MyCamera2DFollow>();
    target = &world().createObject("Target");
    follow->SetOffsetZ(-10, 6.4f, 11.36f);  // dead zone y: 11.36 * 0.5 * 0.5 = 2.84
    runFrames(1);  // it starts: both axes re-follow
    follow->StartFollow(target, false);
  }
  // Advances by n fixed time steps, so the waits in the tests count steps and not seconds.
  void steps(int n) {
    for (int i = 0; i < n; ++i) runFor(world().time().fixedDeltaTime);
  }
  engine::Vec3 at() const { return cam->transform().position(); }

  engine::SceneObject* cam = nullptr;
  engine::SceneObject* target = nullptr;
  MyCamera2DFollow* follow = nullptr;
};

TEST_F(FollowTest, TheCameraHoldsInsideTheDeadZoneAndFollowsOutsideIt) {
  steps(30);
  // The first catch-up has to be over before the dead zone can hold the camera, which is why 30
  // steps come before the target moves.
  EXPECT_TRUE(follow->m_FollowYDone);
  EXPECT_NEAR(at().y, 0, 0.1f);
  EXPECT_FLOAT_EQ(at().z, -10);

  target->transform().setPosition({0, 2, 0});  // inside the dead zone
  steps(100);
  EXPECT_NEAR(at().y, 0, 0.1f);

  target->transform().setPosition({0, 4, 0});  // outside: it follows, and keeps following
  steps(150);
  EXPECT_NEAR(at().y, 4, 0.15f);
  // 5.5 is only 1.5 from the camera, less than the 2.84 of the dead zone, yet it follows: having
  // once left the zone, it no longer holds.
  target->transform().setPosition({0, 5.5f, 0});
  steps(100);
  EXPECT_NEAR(at().y, 5.5f, 0.15f);

  follow->StartFollow(target, false);  // a new follow catches up once and holds again
  steps(30);
  // Again 1.5 away, but this time the camera stays near 5.5, because StartFollow brought the dead
  // zone back.
  target->transform().setPosition({0, 7, 0});
  steps(100);
  EXPECT_NEAR(at().y, 5.5f, 0.15f);
}

TEST_F(FollowTest, LimitsClampAndTheCameraNeverScrollsBackLeft) {
  follow->m_EnableLimit = true;
  follow->m_MinPos = {-100, -100};
  follow->m_MaxPos = {100, 3};
  target->transform().setPosition({5, 8, 0});
  steps(200);
  EXPECT_NEAR(at().x, 5, 0.15f);
  EXPECT_FLOAT_EQ(at().y, 3);  // y is always clamped
  EXPECT_TRUE(follow->m_FollowXDone);

  target->transform().setPosition({1, 8, 0});  // back to the left
  steps(200);
  EXPECT_GE(at().x, follow->m_MinPos.x - 1e-4f);
  // The lower limit set above was -100, which would allow a move to 1; staying near 5 comes from
  // the rule against scrolling back.
  EXPECT_GT(at().x, 4.8f);

  target->transform().setPosition({9, 8, 0});  // onwards to the right it follows again
  steps(200);
  EXPECT_NEAR(at().x, 9, 0.15f);

  follow->m_IsFixedCam = true;  // a fixed camera never moves
  const engine::Vec3 before = at();
  target->transform().setPosition({-20, -20, 0});
  steps(50);
  EXPECT_EQ(at(), before);
}

TEST_F(CameraFittingTest, TheHintLabelCountsToTheStoredHints) {
  ink::GameDataManager* data = ink::GameDataManager::getInstance();
  ASSERT_NE(data, nullptr);
  // Stored before the label exists, so the first count to 2 must come from reading the store and
  // not from a change event.
  data->AddHints(2);
  engine::SceneObject& o = world().createObject("Hints");
  o.addComponent<engine::Text>();
  auto& label = o.addComponent<ink::CountingLabel>();
  o.addComponent<ink::LabelHint>();
  runFor(1.2);
  EXPECT_EQ(o.getComponent<engine::Text>()->text, "2");
  data->AddHints(3);  // "OnHintChange"
  runFor(0.5);
  // Half a second in, the count from 2 to 5 is still running; 1.2 s in all completes it.
  EXPECT_NE(o.getComponent<engine::Text>()->text, "5");
  runFor(0.7);
  EXPECT_EQ(o.getComponent<engine::Text>()->text, "5");
  EXPECT_EQ(label.targetValue, 5);
  world().destroy(o);
  // A frame lets the destruction finish before the store announces another change.
  runFrames(1);
  data->AddHints(1);  // no observer left to reach
  runFrames(1);
}

}  // namespace
}  // namespace gameplay_test
