/*
 * Checks the rotation, vector, screen-size and screen-to-world helpers of MyUtils. The plain maths
 * runs without a world, while helpers that read the frame time, the screen or the main camera use
 * a fixture that sets these first. Rotations are compared through zAngle, which turns a quaternion
 * into one signed angle. Positive angles are counter-clockwise.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/core/camera.h"
#include "tests/support/world_fixture.h"
#include "utils/my_utils.h"

using namespace ink;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;

namespace {

// The signed angle of a rotation about the view axis, degrees in (-180, 180].
float zAngle(Quat q) {
  // Zero x and y prove that the rotation is purely about the view axis; otherwise the angle from z
  // and w alone would be wrong. A quaternion and its negative mean the same rotation, so the
  // result is folded by 360: 270 becomes -90.
  EXPECT_NEAR(q.x, 0, 1e-6);
  EXPECT_NEAR(q.y, 0, 1e-6);
  float a = 2 * std::atan2(q.z, q.w) * engine::kRadToDeg;
  if (a > 180) a -= 360;
  if (a <= -180) a += 360;
  return a;
}

TEST(LookToTarget2D, RotationsAboutTheViewAxis) {
  // The second argument scales the angle of the direction, so 90 degrees with 0.5 gives 45. The
  // direction's z is ignored, as the case with 7 shows.
  EXPECT_NEAR(zAngle(MyUtils::LookToTarget2D(Vec3{0, 1, 0}, 1.0f)), 90, 1e-4);
  EXPECT_NEAR(zAngle(MyUtils::LookToTarget2D(Vec3{0, 1, 0}, 0.5f)), 45, 1e-4);
  EXPECT_NEAR(zAngle(MyUtils::LookToTarget2D(Vec3{-1, 0, 7}, 1.0f)), 180, 1e-4);
  EXPECT_NEAR(zAngle(MyUtils::LookToTarget2D(Vec3{1, -1, 0}, 1.0f)), -45, 1e-4);
  // This overload takes the angle itself in radians, and a negative factor turns the other way.
  EXPECT_NEAR(zAngle(MyUtils::LookToTarget2D(std::numbers::pi_v<float> / 2, 1.0f)), 90, 1e-4);
  EXPECT_NEAR(zAngle(MyUtils::LookToTarget2D(std::numbers::pi_v<float> / 2, -0.5f)), -45, 1e-4);
  // Counter-clockwise for a positive angle: (1, 0) turns to (0, 1).
  const Vec3 turned = MyUtils::LookToTarget2D(Vec3{0, 1, 0}, 1.0f).rotate({1, 0, 0});
  EXPECT_NEAR(turned.x, 0, 1e-5);
  EXPECT_NEAR(turned.y, 1, 1e-5);
}

TEST(LookToTarget2D, UnsignedAngleBetweenDirections) {
  struct Case {
    Vec2 a, b;
    float degrees;
  };
  // A zero or nearly zero vector has no usable direction, so the angle is 0 and not the result of
  // a division by zero. The lengths of the vectors do not matter, as (3, 0) against (0, 0.5)
  // shows.
  const Case cases[] = {
      {{1, 0}, {0, 0}, 0},     {{0, 0}, {0, 0}, 0},    {{1, 0}, {1, 0}, 0},     {{1, 0}, {-1, 0}, 180},
      {{1, 0}, {0, -1}, 90},   {{1, 0}, {0, 1}, 90},   {{1, 1}, {1, 0}, 45},    {{3, 0}, {0, 0.5f}, 90},
      {{1e-8f, 0}, {1e-8f, 0}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(MyUtils::UnsignedAngle(c.a, c.b), c.degrees, 1e-3) << c.a.x << ',' << c.a.y << " / " << c.b.x << ','
                                                                    << c.b.y;
  }
  EXPECT_NEAR(zAngle(MyUtils::LookToTarget2D(Vec3{0, 1, 0}, Vec3{1, 0, 0})), 90, 1e-4);
  EXPECT_NEAR(zAngle(MyUtils::LookToTarget2D(Vec3{0, -1, 0}, Vec3{1, 0, 0})), 90, 1e-4);  // unsigned
  EXPECT_EQ(MyUtils::LookToTarget2D(Vec3{1, 0, 0}, Vec3{0, 0, 0}), Quat::identity());
}

TEST(LookToTarget2D, LimitedTurnTowardTheTarget) {
  engine::ConsoleCapture capture;
  // The echo setting is global, so it is switched back on after the three calls. The capture
  // receives their lines meanwhile.
  engine::console::setEchoToStderr(false);
  // Target above: about the backward axis, so clockwise on screen.
  EXPECT_NEAR(zAngle(MyUtils::LookToTarget2D(Vec2{0, 1}, Vec2{1, 0}, Vec2{0, 5}, Vec2{0, 0}, 180)), -90, 1e-4);
  // A target below turns the other way. The quarter turn is under the limit of 180 and stays
  // whole.
  EXPECT_NEAR(zAngle(MyUtils::LookToTarget2D(Vec2{0, 1}, Vec2{1, 0}, Vec2{0, -5}, Vec2{0, 0}, 180)), 90, 1e-4);
  // The last argument caps the turn, and the logged angle is the capped one: 30 here instead of
  // 90. A target at the position itself still gives a turn.
  EXPECT_NEAR(zAngle(MyUtils::LookToTarget2D(Vec2{0, 1}, Vec2{1, 0}, Vec2{0, 0}, Vec2{0, 0}, 30)), 30, 1e-4);
  engine::console::setEchoToStderr(true);
  auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "Angle: 90");
  EXPECT_EQ(lines[2].text, "Angle: 30");
}

TEST(Vectors, RotateVector2AndBezier) {
  struct Case {
    Vec2 v;
    float degrees;
    Vec2 expected;
  };
  for (const Case& c : {Case{{1, 0}, 90, {0, 1}}, {{0, 1}, -90, {1, 0}}, {{2, 0}, 180, {-2, 0}},
                        {{1, 1}, 45, {0, std::sqrt(2.0f)}}, {{3, 4}, 0, {3, 4}}}) {
    const Vec2 r = MyUtils::RotateVector2(c.v, c.degrees);
    EXPECT_NEAR(r.x, c.expected.x, 1e-5) << c.degrees;
    EXPECT_NEAR(r.y, c.expected.y, 1e-5) << c.degrees;
  }
  const Vec2 p1{0, 0}, p2{1, 2}, p3{4, 0};
  EXPECT_EQ(MyUtils::Bezier(0, p1, p2, p3), p1);
  EXPECT_EQ(MyUtils::Bezier(1, p1, p2, p3), p3);
  // The parameter is clamped to the range from 0 to 1, so values beyond it give the end points and
  // do not run past the curve.
  EXPECT_EQ(MyUtils::Bezier(2, p1, p2, p3), p3);
  EXPECT_EQ(MyUtils::Bezier(-1, p1, p2, p3), p1);
  // For x this is 0/4 + 1/2 + 4/4 = 1.5, and for y 0/4 + 2/2 + 0/4 = 1.
  const Vec2 mid = MyUtils::Bezier(0.5f, p1, p2, p3);  // p1/4 + p2/2 + p3/4
  EXPECT_FLOAT_EQ(mid.x, 1.5f);
  EXPECT_FLOAT_EQ(mid.y, 1.0f);
}

class WorldGeometryTest : public test::WorldFixture {};

TEST_F(WorldGeometryTest, TurnRateFollowsTheFrameTime) {
  runFrames(2);  // deltaTime is one virtual step from here on
  const float dt = static_cast<float>(world().time().deltaTime);
  ASSERT_GT(dt, 0);
  // The factor dt * 60 * 0.017453292 of a quarter turn.
  const float t = dt * 60 * MyUtils::kDeg2Rad;
  // With a step of 1/60 s, for example, the factor is about 0.01745, which is some 1.57 degrees of
  // the 90.
  EXPECT_NEAR(zAngle(MyUtils::LookToTarget2D(Vec3{0, 1, 0}, 60.0f, Quat::identity())), 90 * t, 1e-3);
  // A factor above 1 stops at the target.
  EXPECT_NEAR(zAngle(MyUtils::LookToTarget2D(Vec3{0, 1, 0}, 1e6f, Quat::identity())), 90, 1e-3);
  world().setTimeScale(0);
  // A frame has to run before deltaTime becomes 0. The factor is then 0, and the starting rotation
  // comes back normalized.
  runFrames(1);
  EXPECT_EQ(MyUtils::LookToTarget2D(Vec3{0, 1, 0}, 60.0f, Quat::aroundZ(10)), Quat::aroundZ(10).normalized());
}

TEST_F(WorldGeometryTest, ScreenSizeInInches) {
  world().device().setScreenSize(1080, 2340);
  world().device().setDpi(400);
  // 1080 / 400 = 2.7 and 2340 / 400 = 5.85 inches, and the result is the diagonal of the two.
  EXPECT_NEAR(MyUtils::GetScreenSizeInInches(), std::hypot(2.7f, 5.85f), 1e-5);
  // A density of 0 gives size 0 instead of a division by zero.
  world().device().setDpi(0);
  EXPECT_EQ(MyUtils::GetScreenSizeInInches(), 0);
}

TEST_F(WorldGeometryTest, WorldPositionOnAPlaneOfTheMainCamera) {
  engine::ConsoleCapture capture;
  // Without a main camera the result is the origin moved to the requested z, along with a warning.
  EXPECT_EQ(MyUtils::GetWorldPosition(Vec3{10, 10, 0}, 3), (Vec3{0, 0, 3}));
  EXPECT_TRUE(capture.contains(engine::LogLevel::Warning, "no main camera"));

  auto& camObject = world().createObject("Main Camera");
  // The helper finds its camera by this tag, not by the object's name.
  camObject.setTag("MainCamera");
  auto& cam = camObject.addComponent<engine::Camera>();
  camObject.transform().setPosition({1, 2, -10});
  const float w = static_cast<float>(world().device().screenWidth());
  const float h = static_cast<float>(world().device().screenHeight());
  const Vec3 centre = MyUtils::GetWorldPosition(Vec3{w / 2, h / 2, 0}, 0);
  EXPECT_NEAR(centre.x, 1, 1e-4);
  EXPECT_NEAR(centre.y, 2, 1e-4);
  EXPECT_NEAR(centre.z, 0, 1e-4);
  // Pixel (0, 0) is the bottom left corner, so it lies half the view's width to the left of the
  // camera and orthographicSize, half its height, below it.
  const Vec3 corner = MyUtils::GetWorldPosition(Vec3{0, 0, 0}, 5);
  EXPECT_NEAR(corner.x, 1 - cam.viewSize().x / 2, 1e-3);
  EXPECT_NEAR(corner.y, 2 - cam.orthographicSize, 1e-3);
  EXPECT_NEAR(corner.z, 5, 1e-4);
  // A view along the plane never meets it: the ray's origin.
  camObject.transform().setRotation(Quat::axisAngle({0, 1, 0}, 90));
  // The ray is taken after the camera has turned, because its origin depends on the rotation. A
  // quarter turn about y makes the view run along the plane.
  const engine::Ray ray = cam.screenPointToRay({w / 2, h / 2});
  const Vec3 parallel = MyUtils::GetWorldPosition(Vec3{w / 2, h / 2, 0}, 0);
  EXPECT_NEAR(parallel.x, ray.origin.x, 1e-4);
  EXPECT_NEAR(parallel.z, ray.origin.z, 1e-4);
}

}  // namespace
