// Canvas groups (alpha, raycasts, interaction), rectangle masks, the shapes
// an Image draws without a sprite, and text fades that keep their layout.
#include <gtest/gtest.h>

#include "engine/render/text.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/shape_textures.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_test_support.h"

using namespace engine;
using namespace ui_test;

namespace {

class CanvasGroupTest : public DrawFixture {};

int red(const RgbaImage& img, int x, int y) { return img.atScreen(x, y).r; }

TEST_F(CanvasGroupTest, GroupAlphasMultiplyDownTheTreeUnlessIgnored) {
  SceneObject& canvas = makeCanvas();
  Image& outer = makeImage(canvas, "Outer", {0, 0, 400, 400}, Color::red());
  CanvasGroup& g1 = outer.gameObject().addComponent<CanvasGroup>();
  Image& inner = makeImage(outer.gameObject(), "Inner", {200, 200, 100, 100}, Color::red());
  CanvasGroup& g2 = inner.gameObject().addComponent<CanvasGroup>();
  g1.alpha = 0.5f;
  g2.alpha = 0.5f;
  // Inner is drawn over outer: both translucent red on black.
  RgbaImage img = draw();
  EXPECT_NEAR(red(img, 50, 50), 128, 2);
  EXPECT_NEAR(red(img, 250, 250), 128 + (255 - 128) / 4, 3);  // 0.25 of red over 0.5 red
  EXPECT_NEAR(CanvasGroup::alphaAt(inner.gameObject()), 0.25f, 1e-6f);

  g2.ignoreParentGroups = true;
  img = draw();
  EXPECT_NEAR(red(img, 250, 250), 128 + (255 - 128) / 2, 3);

  g1.alpha = 0;  // a clear group draws nothing of its own subtree
  g2.ignoreParentGroups = false;
  img = draw();
  EXPECT_EQ(count(img, kBlack), 640 * 1136);
}

TEST_F(CanvasGroupTest, GroupsDecideRaycastsAndInteraction) {
  SceneObject& canvas = makeCanvas();
  Image& panel = makeImage(canvas, "Panel", {0, 0, 400, 400}, Color::white());
  Image& face = makeImage(panel.gameObject(), "Button", {100, 100, 100, 100}, Color::white());
  Button& button = face.gameObject().addComponent<Button>();
  int clicks = 0;
  button.onClick.add([&] { ++clicks; });
  CanvasGroup& group = panel.gameObject().addComponent<CanvasGroup>();
  EventSystem& events = EventSystem::ensure(world());

  EXPECT_EQ(events.raycast({150, 150}).graphic, &face);
  group.interactable = false;  // still hit (it blocks), but takes no click
  EXPECT_EQ(events.raycast({150, 150}).graphic, &face);
  touchDown(150, 150);
  runFrames(1);
  touchUp(150, 150);
  runFrames(1);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(button.click());
  EXPECT_FALSE(button.isInteractable());

  group.interactable = true;
  group.blocksRaycasts = false;
  EXPECT_FALSE(events.raycast({150, 150}));
  EXPECT_TRUE(button.click());
  EXPECT_EQ(clicks, 1);
}

TEST_F(CanvasGroupTest, MaskClipsItsDescendantsDrawingAndTouches) {
  SceneObject& canvas = makeCanvas();
  RectTransform& window = makeRect(canvas, "Window", {100, 100, 200, 100});
  window.gameObject().addComponent<RectMask2D>();
  Image& wide = makeImage(window.gameObject(), "Wide", {-100, -50, 400, 200}, Color::red());
  wide.raycastTarget = true;
  RgbaImage img = draw();
  EXPECT_EQ(count(img, kRed), 200 * 100);
  EXPECT_EQ(img.atScreen(100, 100), kRed);
  EXPECT_EQ(img.atScreen(299, 199), kRed);
  EXPECT_EQ(img.atScreen(99, 150), kBlack);
  EXPECT_EQ(img.atScreen(300, 150), kBlack);

  EventSystem& events = EventSystem::ensure(world());
  EXPECT_EQ(events.raycast({150, 150}).graphic, &wide);
  EXPECT_FALSE(events.raycast({50, 150}));

  // Masks nest: a mask inside clips to both rectangles.
  RectTransform& inner = makeRect(window.gameObject(), "Inner", {150, 0, 200, 100});
  inner.gameObject().addComponent<RectMask2D>();
  wide.transform().setParent(&inner.transform(), false);
  img = draw();
  EXPECT_EQ(count(img, kRed), 50 * 100);

  window.gameObject().getComponent<RectMask2D>()->setEnabled(false);
  inner.gameObject().getComponent<RectMask2D>()->setEnabled(false);
  img = draw();
  EXPECT_EQ(count(img, kRed), 400 * 200);
}

TEST_F(CanvasGroupTest, ShapesDrawRoundedOutlinedShadowedAndRingImages) {
  SceneObject& canvas = makeCanvas();
  makeImage(canvas, "Paper", {0, 0, 640, 1136}, Color::white());
  Image& panel = makeImage(canvas, "Panel", {100, 600, 300, 200}, Color::red());
  panel.cornerRadius = 40;
  panel.outlineWidth = 6;
  panel.outlineColor = Color{0, 0, 1, 1};
  panel.shadowColor = Color{0, 0, 0, 0.8f};
  panel.shadowOffset = {0, -20};
  panel.shadowSoftness = 10;
  Image& ring = makeImage(canvas, "Ring", {100, 100, 200, 200}, Color{0, 1, 0, 1});
  ring.ringWidth = 20;
  ring.fillAmount = 0.5f;  // the right half, clockwise from the top

  const RgbaImage img = draw();
  EXPECT_EQ(img.atScreen(250, 700), kRed);                        // inside
  EXPECT_EQ(img.atScreen(250, 797), (Rgba8{0, 0, 255, 255}));     // the outline at the top edge
  EXPECT_EQ(img.atScreen(103, 797).r, 255);                       // the rounded corner is paper, not panel
  EXPECT_EQ(img.atScreen(103, 797).b, 255);
  const Rgba8 shade = img.atScreen(250, 590);                     // under the bottom edge: shadow
  EXPECT_LT(shade.r, 120);
  EXPECT_EQ(img.atScreen(250, 550), (Rgba8{255, 255, 255, 255}));  // past its reach
  EXPECT_EQ(img.atScreen(290, 200), (Rgba8{0, 255, 0, 255}));     // the ring's right side
  EXPECT_EQ(img.atScreen(110, 200), (Rgba8{255, 255, 255, 255})); // its left half is not filled
  EXPECT_EQ(img.atScreen(200, 200), (Rgba8{255, 255, 255, 255})); // nor its middle
}

TEST(ShapeTextures, MasksFadeFromInsideToOutside) {
  const auto rr = shape_texture::roundedRect(10, 0);
  EXPECT_EQ(rr.image.at(0, 0).a, 0);
  EXPECT_EQ(rr.image.at(rr.corner, rr.corner).a, 255);
  EXPECT_EQ(rr.image.width, rr.corner * 2 + 2);
  const auto band = shape_texture::roundedRect(10, 3);
  EXPECT_EQ(band.image.at(band.corner + 1, 1).a, 255);               // the outline along the top
  EXPECT_EQ(band.image.at(band.corner + 1, band.corner).a, 0);       // hollow inside
  const auto shadow = shape_texture::softShadow(0, 10);
  const int mid = shadow.corner + 1;
  for (int y = 1; y <= shadow.pad + 10; ++y) {  // from outside its reach to well inside: never lighter
    EXPECT_LE(shadow.image.at(mid, y - 1).a, shadow.image.at(mid, y).a) << y;
  }
  EXPECT_LT(shadow.image.at(mid, 0).a, 8);
  EXPECT_NEAR(shadow.image.at(mid, shadow.pad).a, 128, 20);  // half at the shape's edge
}

TEST_F(CanvasGroupTest, TextFadesKeepTheirLayout) {
  SceneObject& canvas = makeCanvas();
  Text& label = makeRect(canvas, "Label", {20, 500, 600, 100}).gameObject().addComponent<Text>();
  label.text = "Fading <color=#FF0000>gently</color>";
  label.color = Color::white();
  CanvasGroup& group = canvas.addComponent<CanvasGroup>();
  draw();
  const uint64_t built = renderer->text().layoutsBuilt();
  ASSERT_GT(built, 0u);
  for (int i = 1; i <= 10; ++i) {
    label.setAlpha(1.0f - 0.08f * static_cast<float>(i));
    group.alpha = 1.0f - 0.05f * static_cast<float>(i);
    draw();
  }
  EXPECT_EQ(renderer->text().layoutsBuilt(), built);
  label.color = Color{0, 1, 0, 0.5f};  // a change of colour lays it out again
  draw();
  EXPECT_EQ(renderer->text().layoutsBuilt(), built + 1);
}

}  // namespace
