/*
 * Builds canvases in the fixture's world, renders them headlessly into an image and reads single
 * pixels back. Each draw() paints the hierarchy as it stands, so a test can change an order or a
 * flag and draw again to see the effect. Sample points lie inside overlaps or on either side of an
 * edge, where a wrong order or a shift of one pixel changes the colour. Black means that nothing
 * visible was painted there.
 */
#include <gtest/gtest.h>

#include "engine/render/text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_test_support.h"

using namespace engine;
using namespace ui_test;

class CanvasDrawTest : public DrawFixture {};

TEST_F(CanvasDrawTest, ImagePaintsExactlyItsRect) {
  SceneObject& canvas = makeCanvas();
  makeImage(canvas, "Box", {100, 200, 50, 30}, Color::red());
  const RgbaImage img = draw();
  // The total rules out stray pixels elsewhere, while the corners fix the position: columns 100 to
  // 149 and rows 200 to 229 are inside, and 150 and 230 are the first ones out.
  EXPECT_EQ(count(img, kRed), 50 * 30);
  EXPECT_EQ(img.atScreen(100, 200), kRed);
  EXPECT_EQ(img.atScreen(149, 229), kRed);
  EXPECT_EQ(img.atScreen(99, 200), kBlack);
  EXPECT_EQ(img.atScreen(150, 229), kBlack);
  EXPECT_EQ(img.atScreen(100, 199), kBlack);
  EXPECT_EQ(img.atScreen(149, 230), kBlack);
}

// The point (80, 80) lies in all three images, (60, 60) in back and child only, and (10, 10) in
// back alone.
TEST_F(CanvasDrawTest, HierarchyOrderDecidesOverlap) {
  SceneObject& canvas = makeCanvas();
  Image& back = makeImage(canvas, "Back", {0, 0, 100, 100}, Color::red());
  Image& child = makeImage(back.gameObject(), "Child", {50, 50, 100, 100}, Color{0, 1, 0, 1});
  Image& front = makeImage(canvas, "Front", {75, 75, 100, 100}, Color{0, 0, 1, 1});
  (void)child;
  (void)front;

  RgbaImage img = draw();
  EXPECT_EQ(img.atScreen(60, 60), kGreen);    // child over its parent
  EXPECT_EQ(img.atScreen(80, 80), kBlue);     // a later sibling over the earlier one's subtree
  EXPECT_EQ(img.atScreen(10, 10), kRed);

  // front now draws before back and its child, so the child covers it at (80, 80).
  front.transform().setAsFirstSibling();
  img = draw();
  EXPECT_EQ(img.atScreen(80, 80), kGreen);

  // A disabled graphic hides itself only; an inactive object hides its subtree.
  back.setEnabled(false);
  img = draw();
  EXPECT_EQ(img.atScreen(10, 10), kBlack);
  EXPECT_EQ(img.atScreen(60, 60), kGreen);
  back.gameObject().setActive(false);
  img = draw();
  EXPECT_EQ(img.atScreen(60, 60), kBlack);
  EXPECT_EQ(img.atScreen(80, 80), kBlue);
}

// A and B overlap from 50 to 100, so (75, 75) shows which canvas is on top, while (120, 120) lies
// in B alone.
TEST_F(CanvasDrawTest, SortOrderDecidesOverlapAcrossCanvases) {
  // Submitted in hierarchy order (high first): the draw keys do the stacking.
  SceneObject& high = makeCanvas(5, "High");
  SceneObject& low = makeCanvas(0, "Low");
  makeImage(high, "A", {0, 0, 100, 100}, Color::red());
  makeImage(low, "B", {50, 50, 100, 100}, Color{0, 1, 0, 1});
  RgbaImage img = draw();
  EXPECT_EQ(img.atScreen(75, 75), kRed);
  EXPECT_EQ(img.atScreen(120, 120), kGreen);

  low.getComponent<Canvas>()->sortingOrder = 10;
  img = draw();
  EXPECT_EQ(img.atScreen(75, 75), kGreen);

  // A nested canvas draws under its own order, and the outer one skips it.
  SceneObject& nested = world().createObject("Nested");
  nested.transform().setParent(&low.transform(), false);
  nested.addComponent<Canvas>().sortingOrder = -1;
  // Filling the parent keeps nested's coordinates in line with the outer canvas, so C and D land
  // where their rects say.
  nested.getComponent<RectTransform>()->stretch();
  // C lies in empty space and proves that nested is drawn at all; D lies under A and B and proves
  // that order -1 puts it lowest.
  makeImage(nested, "C", {300, 300, 10, 10}, Color{0, 0, 1, 1});
  makeImage(nested, "D", {60, 60, 10, 10}, Color{0, 0, 1, 1});
  img = draw();
  EXPECT_EQ(img.atScreen(305, 305), kBlue);
  EXPECT_EQ(img.atScreen(65, 65), kGreen);  // under both other canvases
}

TEST_F(CanvasDrawTest, ColourAlphaAndTintMultiply) {
  SceneObject& canvas = makeCanvas();
  Image& a = makeImage(canvas, "A", {0, 0, 10, 10}, Color{1, 0, 0, 0.5f});
  Image& b = makeImage(canvas, "B", {20, 0, 10, 10}, Color::white());
  b.setTint({0.5f, 0.5f, 0.5f, 1});
  Image& c = makeImage(canvas, "C", {40, 0, 10, 10}, Color::white());
  c.setAlpha(0);
  (void)a;
  const RgbaImage img = draw();
  // Half alpha over black and a half tint on white both come to 127.5, hence the tolerance for
  // rounding.
  EXPECT_NEAR(img.atScreen(5, 5).r, 128, 2);
  EXPECT_NEAR(img.atScreen(25, 5).g, 128, 2);
  EXPECT_EQ(img.atScreen(45, 5), kBlack);
}

TEST_F(CanvasDrawTest, ScaleFactorMapsCanvasUnitsToPixels) {
  auto small = Renderer::createHeadless(320, 568);
  ASSERT_TRUE(small);
  // The device's screen size and the renderer's target are set separately, so both are given 320 x
  // 568.
  world().device().setScreenSize(320, 568);
  SceneObject& canvas = makeCanvas();
  canvas.addComponent<CanvasScaler>();  // 640 x 1136 reference: scale 0.5
  makeImage(canvas, "Box", {100, 200, 100, 60}, Color::red());
  Image& corner = makeImage(canvas, "Corner", {0, 0, 40, 40}, Color{0, 0, 1, 1});
  // Anchor and pivot at {1, 1} pin the image to the far corner. Its 40 units become 20 pixels:
  // columns 300 to 319 and rows 548 to 567.
  corner.rectTransform().setAnchor({1, 1});
  corner.rectTransform().pivot = {1, 1};
  const RgbaImage img = draw(small.get());
  EXPECT_EQ(count(img, kRed), 50 * 30);
  EXPECT_EQ(img.atScreen(50, 100), kRed);
  EXPECT_EQ(img.atScreen(319, 567), kBlue);
  EXPECT_EQ(img.atScreen(300, 548), kBlue);
  EXPECT_EQ(img.atScreen(299, 547), kBlack);
}

TEST_F(CanvasDrawTest, SpriteStretchesOverTheRectOrKeepsItsAspect) {
  // Left half red, right half blue: scaled tenfold to 80 x 40, the seam falls between columns 39
  // and 40.
  RgbaImage two = RgbaImage::filled(8, 4, {255, 0, 0, 255});
  for (int y = 0; y < 4; ++y)
    for (int x = 4; x < 8; ++x) two.set(x, y, {0, 0, 255, 255});
  std::filesystem::create_directories(resourcesDir() / "Sprites");
  ASSERT_TRUE(savePngImage(two, resourcesDir() / "Sprites" / "two.png"));

  SceneObject& canvas = makeCanvas();
  Image& stretched = makeImage(canvas, "Stretched", {0, 0, 80, 40}, Color::white());
  stretched.sprite.path = "Sprites/two";
  Image& fitted = makeImage(canvas, "Fitted", {100, 0, 80, 80}, Color::white());
  fitted.sprite.path = "Sprites/two";
  fitted.preserveAspect = true;
  Image& missing = makeImage(canvas, "Missing", {200, 0, 10, 10}, Color::white());
  missing.sprite.path = "Sprites/none";

  const RgbaImage img = draw();
  EXPECT_EQ(img.atScreen(1, 1), kRed);
  EXPECT_EQ(img.atScreen(39, 39), kRed);
  EXPECT_EQ(img.atScreen(40, 1), kBlue);
  EXPECT_EQ(img.atScreen(79, 39), kBlue);
  EXPECT_EQ(img.atScreen(1, 40), kBlack);
  // 8 x 4 in 80 x 80: 80 x 40, centred vertically.
  EXPECT_EQ(img.atScreen(101, 19), kBlack);
  EXPECT_EQ(img.atScreen(101, 20), kRed);
  EXPECT_EQ(img.atScreen(179, 59), kBlue);
  EXPECT_EQ(img.atScreen(179, 60), kBlack);
  // A sprite that cannot be loaded leaves its image unpainted, not a plain white box.
  EXPECT_EQ(img.atScreen(205, 5), kBlack);
  EXPECT_EQ(console().count("Sprites/none"), 1u);
  draw();
  EXPECT_EQ(console().count("Sprites/none"), 1u);  // warned once

  // The native size, 8 x 4, is that of the texture, so the renderer's textures have to be passed
  // in.
  ASSERT_TRUE(fitted.setNativeSize(renderer->textures()));
  EXPECT_TRUE(near(fitted.rectTransform().size(), {8, 4}));
}

TEST_F(CanvasDrawTest, TextRendersInsideItsRect) {
  if (!FontFamily::dejaVuSans().valid()) GTEST_SKIP() << "DejaVu Sans is not installed";
  SceneObject& canvas = makeCanvas();
  const Rect box{100, 500, 300, 120};
  Text& text = makeRect(canvas, "Label", box).gameObject().addComponent<Text>();
  text.text = "Hello <b>ink</b> trail, two lines";
  text.fontSize = 32;
  text.hAlign = HAlign::Centre;
  text.vAlign = VAlign::Middle;

  const RgbaImage img = draw();
  int inside = 0, outside = 0, top = 0, bottom = 0;
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const Rgba8 p = img.atScreen(x, y);
      // Skips faint edge pixels; only those at least half bright count as ink.
      if (p.r < 128) continue;
      if (box.contains({float(x), float(y)})) {
        ++inside;
        (y >= box.y + box.height / 2 ? top : bottom)++;
      } else {
        ++outside;
      }
    }
  }
  // The floors are loose because the exact amount of ink depends on how the glyphs are rasterised,
  // but no bright pixel may fall outside the box.
  EXPECT_GT(inside, 500);
  EXPECT_EQ(outside, 0);
  // Two lines, centred vertically: ink above and below the middle.
  EXPECT_GT(top, 100);
  EXPECT_GT(bottom, 100);
  const Vec2 preferred = text.preferredSize(renderer->text());
  // A single line of size 32 would stay below 48, so this height means the text was measured as
  // wrapped.
  EXPECT_GT(preferred.y, 32 * 1.5f);
  EXPECT_LE(preferred.x, box.width);
}
