/*
 * Checks the arithmetic that turns anchors, pivot, position and size into screen corners, against
 * values worked out by hand. Each rectangle is laid out inside its parent's, up to a root canvas
 * that covers the screen, and the canvas scale turns units into pixels. No test runs a frame:
 * fields are set and the results read straight back, so the layout has to be current whenever it
 * is asked for.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "tests/engine/ui/ui_test_support.h"

using namespace engine;
using ui_test::near;

namespace {

// A canvas of scale 1 on the default 640 x 1136 screen holding a 400 x 200
// parent whose bottom-left corner is at screen (100, 50).
class RectLayoutTest : public ui_test::UiFixture {
 protected:
  // At scale 1 units equal pixels, so the parent covers screen (100, 50) to (500, 250). The
  // expected corners in these tests build on those numbers.
  void SetUp() override {
    canvas = &makeCanvas();
    parent = &makeRect(*canvas, "Parent", {100, 50, 400, 200});
  }
  // The new rectangle keeps its default anchors and pivot, which centre it in the parent; tests
  // change only the fields they are about.
  RectTransform& child(const std::string& name = "Child") {
    SceneObject& o = world().createObject(name);
    o.transform().setParent(&parent->transform(), false);
    return o.addComponent<RectTransform>();
  }
  SceneObject* canvas = nullptr;
  RectTransform* parent = nullptr;
};

}  // namespace

TEST_F(RectLayoutTest, AnchorsPivotAndSizeGiveTheRectAndItsCorners) {
  struct Case {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    // Measured from the pivot, which is the origin: x is -pivot.x * width. A 40 x 40 rectangle
    // with pivot (0.25, 0.75) therefore starts at (-10, -30).
    Rect rect;                  // in the child's own space
    Vec2 bottomLeft, topRight;  // screen pixels
  };
  // The size is the anchors' span of the parent plus sizeDelta, and the position moves the pivot
  // from its place between the anchors. In the last row the width is 400 * (0.75 - 0.25) + 10 =
  // 210, and the left edge is 100 + 400 * 0.25 + 5 = 205.
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50},
       {-50, -25, 100, 50}, {250, 125}, {350, 175}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {30, 40},
       {0, 0, 30, 40}, {110, 70}, {140, 110}},
      {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10},
       {-190, -95, 380, 190}, {110, 55}, {490, 245}},
      {"top-right corner, inset", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {50, 50},
       {-50, -50, 50, 50}, {445, 195}, {495, 245}},
      {"top bar stretched across", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 30},
       {-200, -30, 400, 30}, {100, 210}, {500, 240}},
      {"off-centre pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.75f}, {0, 0}, {40, 40},
       {-10, -30, 40, 40}, {290, 120}, {330, 160}},
      {"anchored between points", {0.25f, 0}, {0.75f, 0.5f}, {0, 0}, {5, 0}, {10, 0},
       {0, 0, 210, 100}, {205, 50}, {415, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RectTransform& rt = child(c.what);
    rt.setAnchors(c.anchorMin, c.anchorMax);
    rt.pivot = c.pivot;
    rt.anchoredPosition = c.position;
    rt.sizeDelta = c.sizeDelta;
    const Rect r = rt.rect();
    EXPECT_TRUE(near({r.x, r.y}, {c.rect.x, c.rect.y}));
    EXPECT_TRUE(near(rt.size(), {c.rect.width, c.rect.height}));
    // The corners run clockwise from the bottom left: bottom-left, top-left, top-right,
    // bottom-right.
    const auto corners = rt.worldCorners();
    EXPECT_TRUE(near(corners[0], c.bottomLeft));
    EXPECT_TRUE(near(corners[1], {c.bottomLeft.x, c.topRight.y}));
    EXPECT_TRUE(near(corners[2], c.topRight));
    EXPECT_TRUE(near(corners[3], {c.topRight.x, c.bottomLeft.y}));
    const Vec2 centre = (c.bottomLeft + c.topRight) * 0.5f;
    EXPECT_TRUE(rt.contains(centre));
    // One pixel past the left edge, then one past the top, to show that contains() uses the
    // rectangle's real bounds.
    EXPECT_FALSE(rt.contains({c.bottomLeft.x - 1, centre.y}));
    EXPECT_FALSE(rt.contains({centre.x, c.topRight.y + 1}));
  }
}

TEST_F(RectLayoutTest, RotationAndScaleTurnTheRectAboutItsPivot) {
  RectTransform& rt = child();
  rt.sizeDelta = {100, 50};  // centred in the parent: pivot at screen (300, 150)
  rt.setRotation(90);
  rt.setScale({2, 1});
  const auto corners = rt.worldCorners();
  // Bottom-left (-50, -25) scaled to (-100, -25), turned a quarter to (25, -100).
  EXPECT_TRUE(near(corners[0], {325, 50}, 1e-3f));
  // The opposite corner (50, 25) scales to (100, 25) and turns to (-25, 100), which from the pivot
  // at (300, 150) is (275, 250). Scaling comes before turning; the other order would give
  // different corners.
  EXPECT_TRUE(near(corners[2], {275, 250}, 1e-3f));
  EXPECT_TRUE(rt.contains({300, 240}));
  EXPECT_FALSE(rt.contains({390, 150}));  // inside the unturned rectangle, outside the turned one
  // The upright box around the turned corners: the scaled 200 x 50 rectangle stands on end, so
  // width and height change places.
  const Rect bounds = rt.screenRect();
  EXPECT_NEAR(bounds.width, 50, 1e-3f);
  EXPECT_NEAR(bounds.height, 200, 1e-3f);
  EXPECT_NEAR(rt.rotation(), 90, 1e-3f);

  // Children follow their parent's turn and scale.
  SceneObject& grandchild = world().createObject("Grandchild");
  grandchild.transform().setParent(&rt.transform(), false);
  auto& g = grandchild.addComponent<RectTransform>();
  g.setAnchor({1, 0.5f});  // the right edge's middle: local (50, 0)
  g.sizeDelta = {0, 0};
  // With no size all four corners fall on the anchor point. Local (50, 0) is scaled to (100, 0)
  // and turned to (0, 100), 100 pixels above the parent's pivot.
  EXPECT_TRUE(near(g.worldCorners()[0], {300, 250}, 1e-3f));
}

TEST_F(RectLayoutTest, SizeAndOffsetHelpersKeepTheLayoutConsistent) {
  RectTransform& rt = child();
  // The first pair is added to the parent's bottom-left corner and the second to its top-right, so
  // insets from the top and right are negative: 500 - 30 = 470 and 250 - 40 = 210.
  rt.stretch({10, 20}, {-30, -40});
  EXPECT_TRUE(near(rt.worldCorners()[0], {110, 70}));
  EXPECT_TRUE(near(rt.worldCorners()[2], {470, 210}));
  EXPECT_TRUE(near(rt.offsetMin(), {10, 20}));
  EXPECT_TRUE(near(rt.offsetMax(), {-30, -40}));

  rt.pivot = {0, 1};
  rt.setSize({120, 60});  // stretched anchors: sizeDelta absorbs the parent's size
  EXPECT_TRUE(near(rt.size(), {120, 60}));
  // The anchors span the whole 400 x 200 parent, so the stored difference is 120 - 400 = -280 and
  // 60 - 200 = -140.
  EXPECT_TRUE(near(rt.sizeDelta, {-280, -140}));
  rt.setWidth(80);
  EXPECT_TRUE(near(rt.size(), {80, 60}));

  // A parent without a RectTransform passes its parent's rectangle through.
  SceneObject& plain = world().createObject("Plain");
  plain.transform().setParent(&parent->transform(), false);
  SceneObject& inner = world().createObject("Inner");
  inner.transform().setParent(&plain.transform(), false);
  auto& in = inner.addComponent<RectTransform>();
  // Without arguments there are no margins, so the corners below are exactly those of the
  // grandparent's rectangle.
  in.stretch();
  EXPECT_TRUE(near(in.worldCorners()[0], {100, 50}));
  EXPECT_TRUE(near(in.worldCorners()[2], {500, 250}));
  EXPECT_EQ(in.canvas(), canvas->getComponent<Canvas>());
}

TEST_F(RectLayoutTest, ScalerFactorsAndTheCanvasRect) {
  struct Case {
    int width, height;
    float match;
    float scale;
  };
  // With match 0 the scale is the width ratio and with match 1 the height ratio. A screen of the
  // reference shape gives the same scale for any match; the turned screen gives 1.775 or about
  // 0.563, and their even blend is 1.
  const Case cases[] = {
      {640, 1136, 0, 1},          {640, 1136, 1, 1},           {1280, 2272, 0, 2},
      {1280, 2272, 1, 2},         {1280, 2272, 0.5f, 2},       {1136, 640, 0, 1136.0f / 640},
      {1136, 640, 1, 640.0f / 1136}, {1136, 640, 0.5f, 1.0f},
  };
  auto& scaler = canvas->addComponent<CanvasScaler>();
  Canvas& c = *canvas->getComponent<Canvas>();
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.width) + "x" + std::to_string(k.height) + " match " + std::to_string(k.match));
    world().device().setScreenSize(k.width, k.height);
    scaler.matchWidthOrHeight = k.match;
    EXPECT_NEAR(c.scaleFactor(), k.scale, 1e-4f);
    // The canvas measures itself in units, so its size is the screen divided by the scale: 1280 x
    // 2272 at scale 2 is still 640 x 1136.
    EXPECT_TRUE(near(c.size(), {k.width / k.scale, k.height / k.scale}, 1e-2f));
    // The whole canvas covers the whole screen whatever the scale.
    RectTransform& full = *canvas->getComponent<RectTransform>();
    EXPECT_TRUE(near(full.worldCorners()[2], {float(k.width), float(k.height)}, 1e-2f));
    // A 100-unit square is 100 * scale pixels.
    EXPECT_NEAR(parent->screenRect().width, 400 * k.scale, 1e-2f);
  }
  // Log-interpolated, not linear: the midpoint of 2 and 0.5 is 1.
  EXPECT_NEAR(CanvasScaler::scaleFor({1280, 568}, {640, 1136}, 0.5f), 1.0f, 1e-5f);
  // A reference resolution of zero has no ratio to take, so the scale falls back to 1 instead of
  // dividing by zero.
  EXPECT_FLOAT_EQ(CanvasScaler::scaleFor({640, 1136}, {0, 0}, 0), 1.0f);
  scaler.setEnabled(false);
  EXPECT_FLOAT_EQ(c.scaleFactor(), 1.0f);
}

TEST_F(RectLayoutTest, RootCanvasIgnoresItsOwnFieldsAndObjectsOutsideCanvasesUseTheScreen) {
  RectTransform& root = *canvas->getComponent<RectTransform>();
  root.anchoredPosition = {300, 300};
  root.sizeDelta = {10, 10};
  EXPECT_TRUE(near(root.worldCorners()[0], {0, 0}));
  EXPECT_TRUE(near(root.worldCorners()[2], {640, 1136}));
  // The child is laid out from the screen-sized root, so the values written to the root do not
  // move it either.
  EXPECT_TRUE(near(parent->worldCorners()[0], {100, 50}));

  SceneObject& loose = world().createObject("Loose");
  auto& rt = loose.addComponent<RectTransform>();
  rt.setAnchor({1, 1});
  rt.pivot = {1, 1};
  rt.sizeDelta = {40, 30};
  // With no parent rectangle the screen stands in for it: anchored by its top-right corner, the
  // bottom-left is at 640 - 40 = 600 and 1136 - 30 = 1106.
  EXPECT_TRUE(near(rt.worldCorners()[0], {600, 1106}));
  EXPECT_EQ(rt.canvas(), nullptr);
}
