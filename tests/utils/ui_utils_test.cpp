/*
 * Checks the MyUtils rectangle helpers against positions worked out by hand or read back from the
 * engine. Every test builds its own small hierarchy in the fixture's world, with canvas() for the
 * root and element() for what hangs under it, then calls a helper and compares the result. On the
 * scaled canvases a unit and a pixel differ by a factor of two, so a result in the wrong one
 * shows.
 */
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/world_fixture.h"
#include "utils/my_utils.h"

using namespace ink;
using engine::Canvas;
using engine::CanvasScaler;
using engine::RectTransform;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

namespace {

class UiUtilsTest : public test::WorldFixture {
 protected:
  // A root canvas on the fixture's 640 x 1136 screen; with a scaler of
  // reference 320 x 568 one canvas unit is two pixels.
  SceneObject& canvas(bool scaled) {
    SceneObject& c = world().createObject("Canvas");
    c.addComponent<Canvas>();
    // Both axes give the same ratio, 640 / 320 = 1136 / 568 = 2, so the factor is 2 whichever axis
    // the scaler follows.
    if (scaled) c.addComponent<CanvasScaler>().referenceResolution = {320, 568};
    return c;
  }
  // The anchors keep the component's default, which the expected numbers below take as the
  // parent's centre; a test that needs others sets them afterwards.
  RectTransform& element(SceneObject& parent, const std::string& name, Vec2 size, Vec2 pos = {},
                         Vec2 pivot = {0.5f, 0.5f}) {
    SceneObject& o = world().createObject(name);
    o.transform().setParent(&parent.transform(), false);
    auto& rt = o.addComponent<RectTransform>();
    rt.sizeDelta = size;
    rt.anchoredPosition = pos;
    rt.pivot = pivot;
    return rt;
  }
  static void expectNear(Vec2 got, Vec2 want, float tolerance = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
  }
};

TEST_F(UiUtilsTest, PointInsideIncludesTheEdges) {
  SceneObject& c = canvas(false);
  RectTransform& centred = element(c, "centred", {100, 50}, {10, 20});
  RectTransform& topLeft = element(c, "topLeft", {100, 50}, {10, 20}, {0, 1});
  struct Case {
    const RectTransform* rt;
    Vec2 point;
    bool inside;
  };
  // The centred rectangle spans x 10 - 50 to 10 + 50 and y 20 - 25 to 20 + 25, so (-40, -5) and
  // (60, 45) are its corners. With pivot (0, 1) the position is the top-left corner instead,
  // giving x 10 to 110 and y -30 to 20. Each miss lies 0.01 beyond one edge.
  const Case cases[] = {
      {&centred, {10, 20}, true},    {&centred, {-40, -5}, true},  {&centred, {60, 45}, true},
      {&centred, {60.01f, 0}, false}, {&centred, {0, 45.01f}, false}, {&centred, {-40.01f, 20}, false},
      {&topLeft, {10, 20}, true},    {&topLeft, {110, -30}, true}, {&topLeft, {9.99f, 0}, false},
      {&topLeft, {50, 20.01f}, false},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(MyUtils::CheckPoinInsideRectTransform(k.point, *k.rt), k.inside)
        << k.rt->gameObject().name() << " " << k.point.x << ',' << k.point.y;
  }
}

TEST_F(UiUtilsTest, CentreInCanvasUnitsUnderAScaler) {
  SceneObject& scaled = canvas(true);
  RectTransform& a = element(scaled, "a", {40, 40}, {10, 20});
  // Canvas 320 x 568 units: the centre is at (160 + 10, 284 + 20) units.
  expectNear(MyUtils::GetLocalPosFromRectTransform(a), {170, 304});
  SceneObject& plain = canvas(false);
  RectTransform& b = element(plain, "b", {40, 40}, {10, 20});
  expectNear(MyUtils::GetLocalPosFromRectTransform(b), {330, 588});  // screen pixels
}

TEST_F(UiUtilsTest, CloneAndStretch) {
  SceneObject& c = canvas(false);
  RectTransform& from = element(c, "from", {30, 40}, {5, 6}, {0, 0});
  from.anchorMin = {0.1f, 0.2f};
  from.anchorMax = {0.3f, 0.4f};
  from.transform().setLocalScale({2, 3, 1});
  RectTransform& to = element(c, "to", {1, 1});
  MyUtils::CloneRectTransform(to, from);
  EXPECT_EQ(to.anchorMin, from.anchorMin);
  EXPECT_EQ(to.anchorMax, from.anchorMax);
  EXPECT_EQ(to.anchoredPosition, from.anchoredPosition);
  EXPECT_EQ(to.sizeDelta, from.sizeDelta);
  EXPECT_EQ(to.transform().localScale(), (Vec3{2, 3, 1}));
  EXPECT_EQ(to.pivot, (Vec2{0.5f, 0.5f}));  // not copied

  RectTransform& panel = element(c, "panel", {200, 100}, {50, 60});
  RectTransform& fill = element(panel.gameObject(), "fill", {7, 8}, {9, 10}, {0, 1});
  fill.transform().setLocalScale({4, 4, 4});
  MyUtils::Stretch(fill);
  EXPECT_EQ(fill.anchorMin, (Vec2{0, 0}));
  EXPECT_EQ(fill.anchorMax, (Vec2{1, 1}));
  EXPECT_EQ(fill.pivot, (Vec2{0.5f, 0.5f}));
  EXPECT_EQ(fill.sizeDelta, (Vec2{0, 0}));
  EXPECT_EQ(fill.transform().localScale(), (Vec3{1, 1, 1}));
  // The offset has no check of its own: a leftover (9, 10) would shift this rectangle away from
  // the panel's.
  EXPECT_EQ(fill.screenRect(), panel.screenRect());
}

TEST_F(UiUtilsTest, FitToCoversTheTarget) {
  SceneObject& c = canvas(true);
  RectTransform& holder = element(c, "holder", {300, 300}, {-40, 30});
  holder.anchorMin = {0, 0};  // off-centre anchors on the way
  holder.anchorMax = {0.5f, 0.5f};
  // The scale is uniform, so the rotated child below stays a rectangle; an uneven one would shear
  // it, and no position, rotation and scale of origin could match that.
  holder.transform().setLocalScale({2, 2, 1});
  holder.setRotation(10);
  RectTransform& target = element(holder.gameObject(), "target", {60, 20}, {15, -25}, {0.2f, 0.8f});
  target.setRotation(30);
  target.transform().setLocalScale({1.5f, 0.5f, 1});

  SceneObject& other = world().createObject("other");
  other.transform().setParent(&c.transform(), false);
  RectTransform& otherParent = other.addComponent<RectTransform>();
  otherParent.anchoredPosition = {70, -90};
  // This half scale has to be made up for: the target comes out at 2 * 1.5 by 2 * 0.5, that is 3
  // by 1, so origin needs a local scale of 6 by 2.
  otherParent.transform().setLocalScale({0.5f, 0.5f, 1});
  RectTransform& origin = element(other, "origin", {5, 5}, {3, 3});
  origin.anchorMin = {1, 1};
  origin.anchorMax = {1, 1};

  MyUtils::FitTo(origin, target);
  EXPECT_EQ(origin.pivot, target.pivot);
  EXPECT_EQ(origin.anchorMin, MyUtils::s_Center);
  EXPECT_EQ(origin.anchorMax, MyUtils::s_Center);
  EXPECT_EQ(origin.sizeDelta, target.size());
  const auto want = target.worldCorners();
  const auto got = origin.worldCorners();
  for (size_t i = 0; i < 4; ++i) expectNear(got[i], want[i], 1e-2f);
}

TEST_F(UiUtilsTest, ScreenPointToAnchoredPositionPlacesTheChild) {
  SceneObject& c = canvas(true);
  RectTransform& parent = element(c, "parent", {200, 100}, {20, -10});
  RectTransform& centred = element(parent.gameObject(), "centred", {10, 10});
  RectTransform& corner = element(parent.gameObject(), "corner", {10, 10});
  corner.anchorMin = corner.anchorMax = {1, 1};
  const Vec2 screen{400, 600};
  for (RectTransform* child : {&centred, &corner}) {
    // In canvas units the point is (200, 300) and the parent's centre (180, 274), so the centred
    // child gets (20, 26). The corner child's anchor lies a further (100, 50) out, which makes its
    // position (-80, -24).
    child->anchoredPosition = MyUtils::ScreenPointToAnchoredPosition(screen, parent, *child);
    expectNear(child->localToScreen({0, 0}), screen);
  }
  // A parent squashed to nothing cannot take the point.
  parent.transform().setLocalScale({0, 1, 1});
  EXPECT_EQ(MyUtils::ScreenPointToAnchoredPosition(screen, parent, centred), (Vec2{0, 0}));
}

TEST_F(UiUtilsTest, RectInScreenSpaceFromTheTop) {
  SceneObject& c = canvas(true);
  RectTransform& r = element(c, "r", {50, 30}, {0, 0}, {0, 0});
  // Pivot at canvas (160, 284) = screen (320, 568); 100 x 60 pixels upward.
  const engine::Rect s = MyUtils::RectTransformToScreenSpace(r);
  EXPECT_FLOAT_EQ(s.x, 320);
  EXPECT_FLOAT_EQ(s.y, 1136 - 568 - 60);
  EXPECT_FLOAT_EQ(s.width, 100);
  EXPECT_FLOAT_EQ(s.height, 60);
  // The anchored point stays at (320, 568) and the rectangle now spreads evenly round it: 50 units
  // * 2 pixels * scale 2 is 200 pixels, 100 to each side.
  r.pivot = {0.5f, 0.5f};
  r.transform().setLocalScale({2, 1, 1});
  const engine::Rect t = MyUtils::RectTransformToScreenSpace(r);
  EXPECT_FLOAT_EQ(t.width, 200);
  EXPECT_FLOAT_EQ(t.x, 320 - 100);
  EXPECT_FLOAT_EQ(t.y, 1136 - 568 - 30);
}

}  // namespace
