/*
 * Checks rotation and 2D transform results against known values, with tolerances for float
 * rounding.
 */
#include "engine/base/math.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Math, EulerAnglesReadBackIn0To360) {
  // Angles read back wrapped into one turn: -5 becomes 355 and 370 becomes 10.
  struct Case { float z; float expected; } cases[] = {{0, 0}, {10, 10}, {-5, 355}, {359, 359}, {370, 10}, {-30, 330}};
  for (auto c : cases) {
    EXPECT_NEAR(Quat::aroundZ(c.z).eulerAngles().z, c.expected, 1e-3f) << c.z;
  }
  Vec3 e = Quat::euler({20, 30, 40}).eulerAngles();
  EXPECT_NEAR(e.x, 20, 1e-3f);
  EXPECT_NEAR(e.y, 30, 1e-3f);
  EXPECT_NEAR(e.z, 40, 1e-3f);
}

TEST(Math, QuatRotatesAboutViewAxis) {
  // A positive angle turns the x axis towards the y axis.
  Vec3 v = Quat::aroundZ(90).rotate({1, 0, 0});
  EXPECT_NEAR(v.x, 0, 1e-6f);
  EXPECT_NEAR(v.y, 1, 1e-6f);
}

TEST(Math, AffineInverse) {
  Affine2 m = Affine2::trs({3, -2}, 30, {2, 0.5f});
  // Going through the transform and its inverse must return the starting point, even with unequal
  // scales.
  Vec2 p = m.inverse().apply(m.apply({1.5f, 4}));
  EXPECT_NEAR(p.x, 1.5f, 1e-4f);
  EXPECT_NEAR(p.y, 4, 1e-4f);
}

}  // namespace
}  // namespace engine
