/*
 * Checks text at two levels: markup and colour parsing as plain functions on strings, and layout,
 * drawing and caching through a headless renderer. Drawing tests set the fixture's shared style,
 * render a frame with draw, and reduce the image with inked to a bounding box and a pixel count.
 * They compare those with margins instead of matching glyph images, so small differences in
 * rasterising don't matter. Where the default font family is missing, the fixture skips its tests.
 */
#include "engine/render/text.h"

#include <gtest/gtest.h>

#include "engine/base/console.h"
#include "render_test_util.h"

namespace engine {
namespace {

using namespace engine::test;

// Gives the text a reader would see, with recognised tags gone. Span boundaries are lost in the
// process, so tests that care about them check the spans separately.
std::string joined(const std::vector<TextSpan>& spans) {
  std::string s;
  for (const auto& sp : spans) s += sp.text;
  return s;
}

TEST(RichText, ParsesNestedTags) {
  TextStyle base;
  base.size = 20;
  auto spans = parseRichText("a<b>b<color=red>c<i>d</i></color><size=40>e</size></b>f", base);
  // Fatal on a mismatch because the lines below index up to spans[5].
  ASSERT_EQ(spans.size(), 6u);
  EXPECT_EQ(joined(spans), "abcdef");
  EXPECT_FALSE(spans[0].bold);
  EXPECT_TRUE(spans[1].bold);
  EXPECT_EQ(spans[2].color, Color::red());
  EXPECT_TRUE(spans[2].bold);
  EXPECT_TRUE(spans[3].italic);
  EXPECT_EQ(spans[3].color, Color::red());
  EXPECT_EQ(spans[4].size, 40);
  // Closing the colour tag restores the enclosing style's colour, here the base white, while the
  // still open bold tag goes on applying.
  EXPECT_EQ(spans[4].color, Color::white());
  EXPECT_EQ(spans[5].size, 20);
  EXPECT_FALSE(spans[5].bold);
}

TEST(RichText, ColourForms) {
  struct Case {
    const char* value;
    Color expected;
  };
  const Case cases[] = {
      {"#FF8000", {1, 128 / 255.0f, 0, 1}},
      {"#00ff0080", {0, 1, 0, 128 / 255.0f}},
      {"Orange", {1, 0.5f, 0, 1}},
      {"grey", {0.5f, 0.5f, 0.5f, 1}},
      {"gray", {0.5f, 0.5f, 0.5f, 1}},
      {"cyan", {0, 1, 1, 1}},
  };
  // Six hex digits leave alpha at 1 and eight set it. The byte 80 is 128, so it becomes 128 / 255
  // = 0.502, unlike the exact 0.5 in the named colours. The mixed-case rows show that letter case
  // is ignored.
  for (const Case& c : cases) {
    Color got;
    ASSERT_TRUE(parseColor(c.value, got)) << c.value;
    EXPECT_EQ(got, c.expected) << c.value;
  }
  Color unused;
  // Covers a wrong digit count, non-hex digits, a name that merely begins with a known one, and no
  // value at all. What the output holds after a failure is left open.
  for (const char* bad : {"#12345", "#GG0000", "reddish", "", "#"}) EXPECT_FALSE(parseColor(bad, unused)) << bad;
}

TEST(RichText, MalformedMarkupStaysText) {
  TextStyle base;
  const std::pair<const char*, const char*> cases[] = {
      {"<b>never closed", "<b>never closed"},
      {"stray </i> close", "stray </i> close"},
      {"<foo>unknown</foo>", "<foo>unknown</foo>"},
      {"<color=#zzzzzz>x</color>", "<color=#zzzzzz>x</color>"},
      {"<size=big>x</size>", "<size=big>x</size>"},
      {"a < b > c", "a < b > c"},
      {"<<b>>", "<<b>>"},
      {"<b><i>crossed</b></i>", "<b>crossed</b>"},  // </b> out of order: text; <i> pairs
      {"trailing <", "trailing <"},
      {"<>", "<>"},
  };
  for (const auto& [input, shown] : cases) {
    auto spans = parseRichText(input, base);
    EXPECT_EQ(joined(spans), shown) << input;
  }
  // The opening b tag becomes a plain first span; the second holds the word and the closing b tag
  // in italics. Only the i tags paired up, so bold stays off throughout.
  auto crossed = parseRichText("<b><i>crossed</b></i>", base);
  ASSERT_EQ(crossed.size(), 2u);
  EXPECT_FALSE(crossed[0].italic);
  EXPECT_TRUE(crossed[1].italic);
  EXPECT_FALSE(crossed[1].bold);
}

// Holds a 200 by 120 renderer and a size 20 style for each test. A fixture object is built per
// test, so changes to the style don't carry over.
class TextTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    renderer = Renderer::createHeadless(200, 120);
    // Leaves SetUp on a null renderer, before the next line dereferences it.
    ASSERT_TRUE(renderer);
    if (!renderer->text().defaultFamily().valid()) GTEST_SKIP() << "DejaVu Sans not installed";
    style.size = 20;
  }
  // Bounding box of pixels differing from the background, in screen pixels.
  struct Box {
    // Inverted limits let the first inked pixel set all four edges. With count 0 the edges mean
    // nothing, so check count first.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int count = 0;
  };
  Box inked(const RgbaImage& img, const std::function<bool(Rgba8)>& pick = {}) {
    Box b;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        Rgba8 c = img.atScreen(x, y);
        // Without a pick, anything but black counts as ink. A given pick replaces that test
        // entirely, so it must turn down the background itself.
        if (pick ? !pick(c) : c == kBlack) continue;
        b.x0 = std::min(b.x0, x); b.x1 = std::max(b.x1, x);
        b.y0 = std::min(b.y0, y); b.y1 = std::max(b.y1, y);
        b.count++;
      }
    return b;
  }
  // Reads the style member at the time of the call, so set it beforehand.
  RgbaImage draw(const std::string& text, Rect box) {
    return frame([&](DrawList& list) { renderer->text().submit(list, {}, text, style, box); });
  }
  TextStyle style;
};

TEST_F(TextTest, MeasureGrowsWithContentAndWraps) {
  TextRenderer& text = renderer->text();
  const Vec2 one = text.measureText("Hello", style);
  const Vec2 two = text.measureText("Hello Hello", style);
  EXPECT_GT(one.x, 0);
  EXPECT_GT(one.y, 0);
  EXPECT_GT(two.x, one.x * 1.8f);
  // Exact equality holds because both strings take a single line in the same style.
  EXPECT_EQ(two.y, one.y);
  const Vec2 lines = text.measureText("Hello\nHello", style);
  EXPECT_NEAR(lines.y, 2 * one.y, 2);
  // Wrapped to a width that fits one word per line.
  const Vec2 wrapped = text.measureText("Hello Hello Hello", style, one.x * 1.5f);
  EXPECT_LE(wrapped.x, one.x * 1.5f);
  EXPECT_NEAR(wrapped.y, 3 * one.y, 3);
  // An unbreakable word wider than the box breaks between letters.
  const Vec2 longWord = text.measureText("Supercalifragilistic", style, one.x);
  EXPECT_LE(longWord.x, one.x);
  EXPECT_GT(longWord.y, one.y * 2);
  // Size 40 is twice the fixture's 20, so the tag must affect the measured height and not just the
  // drawing.
  EXPECT_GT(text.measureText("<size=40>Hello</size>", style).y, one.y * 1.5f);
  EXPECT_EQ(text.measureText("", style), Vec2{});
  TextStyle spaced = style;
  spaced.lineSpacing = 2;
  // Compared with the same two lines at default spacing, the second line must move down by most of
  // a line height.
  EXPECT_GT(text.measureText("a\nb", spaced).y, lines.y + one.y * 0.8f);
}

TEST_F(TextTest, DrawsInsideItsBoxWithAlignment) {
  const Rect box{20, 10, 160, 100};
  Box left, right, top, bottom;
  // Each tuple points at the box its result goes into. The two vertical cases are centred, which
  // lets top serve the centring check as well.
  for (auto [h, v, out] : {std::tuple{HAlign::Left, VAlign::Top, &left}, std::tuple{HAlign::Right, VAlign::Top, &right},
                           std::tuple{HAlign::Centre, VAlign::Top, &top}, std::tuple{HAlign::Centre, VAlign::Bottom, &bottom}}) {
    style.hAlign = h;
    style.vAlign = v;
    *out = inked(draw("Ink Trail", box));
    // Must come before the edge checks: an empty box has x0 at 2^30 and x1 at -1, which would pass
    // all four of them.
    ASSERT_GT(out->count, 20);
    EXPECT_GE(out->x0, 20);
    EXPECT_LE(out->x1, 180);
    EXPECT_GE(out->y0, 10);
    EXPECT_LE(out->y1, 110);
  }
  EXPECT_LT(left.x0, 26);
  EXPECT_GT(right.x1, 174);
  EXPECT_GT(right.x0, left.x0 + 40);
  EXPECT_GT(top.y1, 100);     // near the top edge (y up)
  EXPECT_LT(bottom.y0, 20);   // near the bottom edge
  // The box runs from x = 20 to 180 with its middle at 100, so the edges sum to 200; a tolerance
  // of 4 on the sum is 2 pixels of shift.
  EXPECT_NEAR(top.x0 + top.x1, 200, 4);  // centred on the box
}

TEST_F(TextTest, RichTextColoursShow) {
  RgbaImage img = draw("<color=red>RED</color> <color=#0000FF>BLUE</color>", {10, 10, 180, 100});
  // The thresholds leave out soft glyph edges, which are blended towards the black background.
  Box red = inked(img, [](Rgba8 c) { return c.r > 150 && c.g < 60 && c.b < 60; });
  Box blue = inked(img, [](Rgba8 c) { return c.b > 150 && c.r < 60 && c.g < 60; });
  EXPECT_GT(red.count, 10);
  EXPECT_GT(blue.count, 10);
  EXPECT_LT(red.x1, blue.x0);  // red first
  Box white = inked(img, [](Rgba8 c) { return c.r > 150 && c.g > 150 && c.b > 150; });
  // The base style is white, so text that lost its colour tag would show up here.
  EXPECT_EQ(white.count, 0);
}

TEST_F(TextTest, MalformedMarkupDrawsWithoutCrashing) {
  for (const char* text : {"<b>open", "</b>", "<color=>x", "<size=0>x</size>", "<size=99999>x</size>", "<", ">", "<<>>",
                           "<i><b></i></b>", "\xff\xfe broken utf8", "\n\n\n", "   "}) {
    RgbaImage img = draw(text, {10, 10, 180, 100});
    // Getting this far is the point of the loop; the width only confirms that a frame came back.
    EXPECT_EQ(img.width, 200) << text;
  }
  // The unknown tag is drawn as text: it leaves ink.
  EXPECT_GT(inked(draw("<foo>", {10, 10, 180, 100})).count, 10);
}

TEST_F(TextTest, RunCacheEvictsUnusedEntriesBeyondItsLimit) {
  TextRenderer& text = renderer->text();
  text.setCacheLimits(4, 4);
  renderer->begin(Color::black());
  DrawList list;
  for (int i = 0; i < 10; ++i) text.submit(list, {}, "label " + std::to_string(i), style, {0, 0, 200, 120});
  list.flush(*renderer);
  renderer->end();
  EXPECT_EQ(text.cachedRunCount(), 10u);  // all used this frame: kept
  // Only one label is used in this frame, so nine entries are idle. Trimming stops at the limit of
  // 4, which leaves three idle entries beside the used one.
  renderer->begin(Color::black());
  text.submit(list, {}, "label 3", style, {0, 0, 200, 120});
  list.flush(*renderer);
  renderer->end();
  EXPECT_EQ(text.cachedRunCount(), 4u);
  EXPECT_LE(text.cachedLayoutCount(), 4u);
  // The one used last frame survived; drawing it again makes no new entry.
  renderer->begin(Color::black());
  text.submit(list, {}, "label 3", style, {0, 0, 200, 120});
  list.flush(*renderer);
  renderer->end();
  EXPECT_EQ(text.cachedRunCount(), 4u);
}

TEST_F(TextTest, MissingFontWarnsAndDrawsNothing) {
  ConsoleCapture capture;
  // Keeps the expected warning out of the test output. The switch is not part of the fixture, so
  // it is turned back on before the checks.
  console::setEchoToStderr(false);
  style.font = "/nonexistent/Font.ttf";
  Box b = inked(draw("text", {10, 10, 180, 100}));
  EXPECT_EQ(renderer->text().measureText("text", style), Vec2{});
  console::setEchoToStderr(true);
  EXPECT_EQ(b.count, 0);
  // Both drawing and measuring asked for the missing font, yet it is reported once.
  EXPECT_EQ(capture.count("/nonexistent/Font.ttf"), 1u);
}

}  // namespace
}  // namespace engine
