#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/console.h"
#include "engine/render/draw_list.h"
#include "engine/render/texture_cache.h"
#include "render_test_util.h"

namespace engine {
namespace {

using namespace engine::test;

Affine2 at(float x, float y) { return Affine2::translate({x, y}); }

TEST_F(HeadlessTest, OriginIsBottomLeftAndReadBackIsTopRowFirst) {
  RgbaImage img = frame([](DrawList& list) {
    list.submitShape({}, RoundedRectShape{{10, 10}, 0}, at(5, 5), Color::red());
  });
  ASSERT_EQ(img.width, 64);
  ASSERT_EQ(img.height, 64);
  EXPECT_EQ(img.atScreen(2, 2), kRed);
  EXPECT_EQ(img.atScreen(9, 9), kRed);
  EXPECT_EQ(img.atScreen(10, 2), kBlack);
  EXPECT_EQ(img.atScreen(2, 10), kBlack);
  EXPECT_EQ(img.at(2, 61), kRed);   // screen row 2, counted from the top
  EXPECT_EQ(img.at(2, 2), kBlack);  // top-left corner
}

struct ShapeCase {
  const char* name;
  Shape shape;
  std::vector<Vec2> filled;
  std::vector<Vec2> empty;
};

TEST_F(HeadlessTest, ShapesFillWhereTheyShouldAndNowhereElse) {
  const std::vector<ShapeCase> cases = {
      {"circle", CircleShape{20}, {{0, 0}, {18, 0}, {0, -18}, {12, 12}}, {{15, 15}, {-21, 0}}},
      {"ring", RingShape{10, 20}, {{15, 0}, {0, -15}, {-11, 11}}, {{0, 0}, {5, 5}, {-16, 16}}},
      {"concave polygon",
       PolygonShape{{{-22, -22}, {22, -22}, {22, 22}, {8, 22}, {8, -8}, {-8, -8}, {-8, 22}, {-22, 22}}},
       {{-15, 10}, {15, 10}, {0, -15}},
       {{0, 10}, {0, 0}}},  // the notch
      {"polyline", PolylineShape{{{-27, -27}, {27, 27}}, 6}, {{0, 0}, {-20, -20}, {20, 20}}, {{-10, 10}, {10, -10}}},
      {"rounded rect", RoundedRectShape{{40, 20}, 8}, {{0, 0}, {-19, 0}, {0, 9}}, {{-19.5f, 9.5f}, {0, 11}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RgbaImage img = frame([&](DrawList& list) { list.submitShape({}, c.shape, at(32, 32), Color::white()); });
    for (Vec2 p : c.filled) EXPECT_EQ(img.atScreen(32 + int(std::floor(p.x)), 32 + int(std::floor(p.y))), kWhite) << p.x << "," << p.y;
    for (Vec2 p : c.empty) EXPECT_EQ(img.atScreen(32 + int(std::floor(p.x)), 32 + int(std::floor(p.y))), kBlack) << p.x << "," << p.y;
  }
}

TEST_F(HeadlessTest, AlphaAndAdditiveBlending) {
  // Half-transparent white over black, through the quad fast path and
  // through triangles.
  RgbaImage img = frame([](DrawList& list) {
    list.submitShape({}, RoundedRectShape{{20, 20}, 0}, at(16, 16), Color::white().withAlpha(0.5f));
    list.submitShape({}, CircleShape{10}, at(44, 44), Color::white().withAlpha(0.5f));
    list.submitShape({}, RoundedRectShape{{10, 10}, 0}, at(50, 10), Color{1, 0, 0, 1}, BlendMode::Additive);
  }, Color{0.2f, 0.2f, 0.2f, 1});
  const Rgba8 half{154, 154, 154, 255};  // 0.2 + 0.5 * 0.8
  EXPECT_TRUE(near(img.atScreen(16, 16), half)) << img.atScreen(16, 16);
  EXPECT_TRUE(near(img.atScreen(44, 44), half)) << img.atScreen(44, 44);
  EXPECT_TRUE(near(img.atScreen(50, 10), Rgba8{255, 51, 51, 255})) << img.atScreen(50, 10);
}

TEST_F(HeadlessTest, SortKeysDecideWhichColourWins) {
  struct Case {
    DrawKey first, second;  // red submitted first, blue second
    Rgba8 winner;
  };
  const Case cases[] = {
      {{1, 0}, {0, 0}, kRed},   // higher layer on top whatever the order
      {{0, 5}, {0, 2}, kRed},   // higher order in the same layer
      {{0, 0}, {0, 0}, kBlue},  // equal keys: later submission on top
      {{-1, 9}, {0, -9}, kBlue},
  };
  for (const Case& c : cases) {
    RgbaImage img = frame([&](DrawList& list) {
      list.submitShape(c.first, CircleShape{12}, at(32, 32), Color::red());
      list.submitShape(c.second, RoundedRectShape{{20, 20}, 0}, at(32, 32), Color{0, 0, 1, 1});
    });
    EXPECT_EQ(img.atScreen(32, 32), c.winner) << c.first.sortLayer << "/" << c.first.orderInLayer;
  }
}

TEST_F(HeadlessTest, ClipRectsLimitDrawsAndNest) {
  RgbaImage img = frame([](DrawList& list) {
    list.pushClip({8, 40, 24, 16});
    list.submitShape({}, RoundedRectShape{{64, 64}, 0}, at(32, 32), Color::red());  // blit path
    list.pushClip({0, 0, 16, 48});  // intersects to x 8..16, y 40..48
    list.submitShape({}, CircleShape{40}, at(32, 32), Color{0, 0, 1, 1});  // triangle path
    list.popClip();
    list.pushClip({40, 0, 10, 10});  // nothing in common with the outer clip
    list.submitShape({}, RoundedRectShape{{64, 64}, 0}, at(32, 32), Color::white());
    list.popClip();
    list.popClip();
    list.submitShape({}, RoundedRectShape{{4, 4}, 0}, at(60, 4), Color::white());
  });
  EXPECT_EQ(img.atScreen(45, 5), kBlack);
  EXPECT_EQ(img.atScreen(20, 50), kRed);
  EXPECT_EQ(img.atScreen(12, 44), kBlue);
  EXPECT_EQ(img.atScreen(12, 52), kRed);   // inside the outer clip only
  EXPECT_EQ(img.atScreen(7, 50), kBlack);  // left of the outer clip
  EXPECT_EQ(img.atScreen(20, 39), kBlack);
  EXPECT_EQ(img.atScreen(32, 50), kBlack);
  EXPECT_EQ(img.atScreen(60, 4), kWhite);  // unclipped after popping
}

// The software backend draws screen-aligned quads as fills and blits; they
// must cover exactly the pixels the triangle filler would.
// Two polygons drawn one after the other, sharing a slanted edge, and
// turned through many angles: the filler leaves no pixel between them
// uncovered (a hole would show the black background as a seam).
TEST(Renderer, PolygonsSharingAnEdgeLeaveNoSeamAtAnyAngle) {
  auto r = Renderer::createHeadless(256, 256);
  ASSERT_TRUE(r);
  const float half = 100;  // large: the edges are long
  const PolygonShape left{{{-half, -half}, {0.1f * half, -half}, {-0.1f * half, half}, {-half, half}}};
  const PolygonShape right{{{0.1f * half, -half}, {half, -half}, {half, half}, {-0.1f * half, half}}};
  const Vec2 centre{128.3f, 127.6f};
  for (float angle = 0; angle < 90; angle += 3.7f) {
    SCOPED_TRACE(angle);
    r->begin(Color::black());
    DrawList list;
    const Affine2 model = Affine2::translate(centre) * Affine2::rotate(angle);
    list.submitShape({}, left, model, Color::red());
    list.submitShape({}, right, model, Color::red());
    list.flush(*r);
    const RgbaImage img = r->readPixels();
    r->end();
    const Affine2 toLocal = model.inverse();
    int holes = 0;
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) {
        const Vec2 p = toLocal.apply({x + 0.5f, y + 0.5f});
        // Inside by 2 px: SDL's filler places outer edges to about a pixel.
        if (std::abs(p.x) < half - 2 && std::abs(p.y) < half - 2 && img.atScreen(x, y) != kRed) ++holes;
      }
    }
    EXPECT_EQ(holes, 0);
  }
}

TEST_F(HeadlessTest, QuadFastPathMatchesTheTriangleFiller) {
  // Coverage and tint: a plain texture, so texel stepping does not matter.
  TextureHandle tex = renderer->textures().add("plain", RgbaImage::filled(4, 4, Rgba8{40, 200, 120, 255}));
  ASSERT_TRUE(tex);
  for (bool textured : {false, true}) {
    for (Rect r : {Rect{10, 7, 20, 13}, Rect{10.3f, 7.6f, 20.2f, 13.5f}, Rect{0.5f, 0.5f, 8, 8}, Rect{-5, 60, 12, 9}}) {
      SCOPED_TRACE(::testing::Message() << (textured ? "textured " : "") << r.x << "," << r.y);
      Mesh quad;
      appendQuad(quad, r, Color{1, 1, 1, 0.6f});
      // The same quad as a fan around its centre: only the triangle filler
      // draws that.
      Mesh split = quad;
      Vertex centre = quad.vertices[0];
      centre.position = (quad.vertices[0].position + quad.vertices[2].position) * 0.5f;
      centre.uv = (quad.vertices[0].uv + quad.vertices[2].uv) * 0.5f;
      split.vertices.push_back(centre);
      split.indices = {4, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0};
      RgbaImage fast = frame([&](DrawList& list) { list.submitMesh({}, quad, {}, Color::white(), textured ? tex : TextureHandle{}); });
      EXPECT_EQ(renderer->stats().rectFills + renderer->stats().rectCopies, 1);
      RgbaImage slow = frame([&](DrawList& list) { list.submitMesh({}, split, {}, Color::white(), textured ? tex : TextureHandle{}); });
      EXPECT_EQ(renderer->stats().rectFills + renderer->stats().rectCopies, 0);
      int differing = 0;
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) differing += near(fast.at(x, y), slow.at(x, y), 3) ? 0 : 1;
      EXPECT_EQ(differing, 0);
    }
  }
}

TEST_F(HeadlessTest, OneColourTrianglesCoverEachPixelOnceWhateverTheirShape) {
  // A translucent fan of long thin wedges (the shape of outlines and
  // strokes): every pixel is blended once or not at all, and the fan covers
  // the disc it spans.
  const Vec2 centre{31.3f, 30.7f};
  const float radius = 28;
  const Color ink{1, 1, 1, 0.5f};
  for (int wedges : {7, 64}) {
    SCOPED_TRACE(wedges);
    Mesh fan;
    fan.vertices.push_back({centre, ink, {}});
    for (int i = 0; i < wedges; ++i) {
      const float a = 2 * 3.14159265f * static_cast<float>(i) / static_cast<float>(wedges) + 0.3f;
      fan.vertices.push_back({centre + Vec2{std::cos(a), std::sin(a)} * radius, ink, {}});
      fan.indices.insert(fan.indices.end(), {0, 1 + i, 1 + (i + 1) % wedges});
    }
    const RgbaImage img = frame([&](DrawList& list) { list.submitMesh({}, fan, {}, Color::white()); });
    EXPECT_EQ(renderer->stats().directFills, wedges);
    EXPECT_EQ(renderer->stats().geometryCalls, 0);
    const float inner = radius * std::cos(3.14159265f / static_cast<float>(wedges));  // the polygon's inner radius
    int wrong = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        const Rgba8 p = img.atScreen(x, y);
        const bool once = near(p, Rgba8{128, 128, 128, 255}, 1), none = p == kBlack;
        const float d = (Vec2{x + 0.5f, y + 0.5f} - centre).magnitude();
        if (!once && !none) ++wrong;                 // blended twice, or a stray value
        if (d < inner - 1.5f && !once) ++wrong;      // a hole inside (corners snap to whole pixels)
        if (d > radius + 1.5f && !none) ++wrong;     // a spill outside
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(HeadlessTest, UnscaledImagesBlitTexelForTexel) {
  RgbaImage checker = RgbaImage::filled(8, 8, kBlack);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      checker.set(x, y, Rgba8{uint8_t(16 + x * 32), uint8_t(16 + y * 32), uint8_t(16 + (x ^ y) * 32), 255});
  TextureHandle tex = renderer->textures().add("checker", checker);
  ImageRef ref;
  ref.pivot = {0, 0};
  ref.pixelsPerUnit = 1;
  // Off the pixel grid, so the hair of rotation below moves no edge across a
  // pixel boundary; edges snap towards the top-left, to column 10 and row 7.
  RgbaImage fast = frame([&](DrawList& list) { list.submitImage({}, tex, ref, at(10.25f, 6.75f)); });
  EXPECT_EQ(renderer->stats().rectCopies, 1);
  // The hair of rotation sends the same quad down SDL's triangle filler,
  // which covers the same pixels but may pick a neighbouring texel.
  RgbaImage slow = frame([&](DrawList& list) { list.submitImage({}, tex, ref, Affine2::trs({10.25f, 6.75f}, 0.001f, {1, 1})); });
  EXPECT_EQ(renderer->stats().rectCopies, 0);
  auto nearTexel = [&](Rgba8 c, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (x + dx >= 0 && x + dx < 8 && y + dy >= 0 && y + dy < 8 && checker.at(x + dx, y + dy) == c) return true;
    return false;
  };
  for (int y = -1; y <= 8; ++y)
    for (int x = -1; x <= 8; ++x) {
      const bool inside = x >= 0 && x < 8 && y >= 0 && y < 8;
      if (!inside) {
        EXPECT_EQ(fast.atScreen(10 + x, 7 + y), kBlack);
        EXPECT_EQ(slow.atScreen(10 + x, 7 + y), kBlack);
        continue;
      }
      EXPECT_EQ(fast.atScreen(10 + x, 7 + y), checker.at(x, 7 - y)) << x << "," << y;
      EXPECT_TRUE(nearTexel(slow.atScreen(10 + x, 7 + y), x, 7 - y)) << x << "," << y;
    }
}

class ImageTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // 4x4 image of 2x2 quadrants: red green / blue white (top row first).
    RgbaImage img = RgbaImage::filled(4, 4, kRed);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) img.set(x, y, y < 2 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : kWhite));
    tex = renderer->textures().add("quad", img);
    ASSERT_TRUE(tex);
    ref.pivot = {0.5f, 0.5f};
    ref.pixelsPerUnit = 0.2f;  // 4 texels -> 20 units (pixels here)
  }
  Rgba8 sample(const RgbaImage& img, float x, float y) { return img.atScreen(int(x), int(y)); }
  TextureHandle tex;
  ImageRef ref;
};

TEST_F(ImageTest, ImageKeepsItsOrientationUnderTransforms) {
  RgbaImage img = frame([&](DrawList& list) {
    list.submitImage({}, tex, ref, at(20, 20));
    list.submitImage({}, tex, ref, Affine2::trs({44, 44}, 90, {1, 1}));  // triangle path
  });
  EXPECT_EQ(sample(img, 15, 25), kRed);
  EXPECT_EQ(sample(img, 25, 25), kGreen);
  EXPECT_EQ(sample(img, 15, 15), kBlue);
  EXPECT_EQ(sample(img, 25, 15), kWhite);
  // Turned a quarter counter-clockwise: the top-left red goes bottom-left.
  EXPECT_EQ(sample(img, 39, 39), kRed);
  EXPECT_EQ(sample(img, 39, 49), kGreen);
  EXPECT_EQ(sample(img, 49, 39), kBlue);
  EXPECT_EQ(sample(img, 49, 49), kWhite);
}

TEST_F(ImageTest, UvOffsetScrollsAndTilingRepeats) {
  RgbaImage img = frame([&](DrawList& list) {
    list.submitImage({}, tex, ref, at(20, 20), Color::white(), {0.5f, 0});
    list.submitImage({}, tex, ref, at(44, 44), Color::white(), {0, 0}, {2, 2});
    list.submitImage({}, tex, ref, at(44, 20), Color::white(), {0.25f, 0.5f});
  });
  // Scrolled half an image along u: the right column now shows on the left.
  EXPECT_EQ(sample(img, 15, 25), kGreen);
  EXPECT_EQ(sample(img, 25, 25), kRed);
  EXPECT_EQ(sample(img, 15, 15), kWhite);
  // Tiled twice each way: columns red green red green along the top row.
  EXPECT_EQ(sample(img, 36, 52), kRed);
  EXPECT_EQ(sample(img, 41, 52), kGreen);
  EXPECT_EQ(sample(img, 46, 52), kRed);
  EXPECT_EQ(sample(img, 51, 52), kGreen);
  EXPECT_EQ(sample(img, 36, 37), kBlue);
  // Scrolled a quarter in u and half in v (v up): the bottom row shows on
  // top, starting a quarter into the image.
  EXPECT_EQ(sample(img, 35, 25), kBlue);
  EXPECT_EQ(sample(img, 42, 25), kWhite);
  EXPECT_EQ(sample(img, 52, 25), kBlue);
  EXPECT_EQ(sample(img, 42, 15), kGreen);
}

TEST_F(ImageTest, TexturedLineStretchesAlongThePolyline) {
  RgbaImage img = frame([&](DrawList& list) {
    std::vector<Vec2> pts = {{4, 10}, {60, 10}};
    list.submitImageLine({}, tex, ref, pts, 8, {});
    std::vector<Vec2> bent = {{4, 40}, {32, 40}, {32, 60}};
    list.submitImageLine({}, tex, ref, bent, 8, {});
  });
  // Start left, end right; the image's top row on the left side of the line.
  EXPECT_EQ(sample(img, 10, 12), kRed);
  EXPECT_EQ(sample(img, 10, 8), kBlue);
  EXPECT_EQ(sample(img, 54, 12), kGreen);
  EXPECT_EQ(sample(img, 54, 8), kWhite);
  EXPECT_EQ(sample(img, 10, 42), kRed);
  EXPECT_EQ(sample(img, 34, 56), kWhite);  // right side of the upward leg, near the end
}

TEST(Renderer, LargeTexturedTrianglesDrawWithoutCrashing) {
  // SDL 2.26's software filler overflows on triangles this large.
  auto r = Renderer::createHeadless(1024, 1024);
  ASSERT_TRUE(r);
  TextureHandle tex = r->textures().add("big", RgbaImage::filled(512, 512, kGreen));
  ImageRef ref;
  ref.pixelsPerUnit = 512.0f / 900.0f;
  r->begin(Color::black());
  DrawList list;
  list.submitImage({}, tex, ref, Affine2::trs({512, 512}, 30, {1, 1}));
  list.flush(*r);
  RgbaImage img = r->readPixels();
  r->end();
  EXPECT_EQ(img.atScreen(512, 512), kGreen);
  EXPECT_EQ(img.atScreen(900, 512), kGreen);
  EXPECT_EQ(img.atScreen(2, 2), kBlack);
}

TEST_F(HeadlessTest, PngSavesAndLoadsBack) {
  const auto dir = std::filesystem::temp_directory_path() / "ink_render_png_test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "Sprites");
  renderer->begin(Color{0, 0, 0, 1});
  DrawList list;
  list.submitShape({}, CircleShape{14}, at(20, 40), Color{1, 0.5f, 0, 1});
  list.submitShape({}, RoundedRectShape{{30, 10}, 3}, at(40, 12), Color{0.2f, 0.4f, 1, 0.5f});
  list.flush(*renderer);
  RgbaImage shown = renderer->readPixels();
  ASSERT_TRUE(renderer->savePng(dir / "Sprites" / "shot.png"));
  renderer->end();

  RgbaImage loaded = loadPngImage(dir / "Sprites" / "shot.png");
  ASSERT_EQ(loaded.width, 64);
  ASSERT_EQ(loaded.height, 64);
  EXPECT_EQ(loaded.pixels, shown.pixels);

  // The cache loads it as a texture by resource path, without extension.
  renderer->textures().setResourceRoot(dir);
  TextureHandle tex = renderer->textures().load("Sprites/shot");
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->width(), 64);
  EXPECT_EQ(renderer->textures().load("Sprites/shot.png").get(), tex.get());  // loaded once
  std::filesystem::remove_all(dir);
}

TEST(PngBytes, EncodeInMemoryDecodesBackWithOrWithoutAlpha) {
  RgbaImage image = RgbaImage::filled(37, 21, Rgba8{200, 40, 90, 128});
  image.set(36, 20, Rgba8{1, 2, 3, 255});
  const std::string withAlpha = encodePngImage(image);
  ASSERT_FALSE(withAlpha.empty());
  EXPECT_EQ(decodeImageBytes(withAlpha).pixels, image.pixels);

  const std::string rgb = encodePngImage(image, false);
  ASSERT_FALSE(rgb.empty());
  EXPECT_EQ(static_cast<int>(rgb[25]), 2) << "colour type RGB";
  const RgbaImage opaque = decodeImageBytes(rgb);
  ASSERT_EQ(opaque.width, 37);
  EXPECT_EQ(opaque.at(0, 0), (Rgba8{200, 40, 90, 255}));
  EXPECT_EQ(opaque.at(36, 20), (Rgba8{1, 2, 3, 255}));
  EXPECT_TRUE(encodePngImage(RgbaImage{}).empty());
}

TEST_F(HeadlessTest, MissingTextureAnswersNullAndWarnsOnce) {
  ConsoleCapture capture;
  console::setEchoToStderr(false);
  TextureHandle first = renderer->textures().load("/nonexistent/Sprites/pencil");
  TextureHandle again = renderer->textures().load("/nonexistent/Sprites/pencil");
  console::setEchoToStderr(true);
  EXPECT_FALSE(first);
  EXPECT_FALSE(again);
  EXPECT_EQ(capture.count("pencil"), 1u);
  EXPECT_TRUE(capture.contains(LogLevel::Warning, "/nonexistent/Sprites/pencil.png"));
  // Drawing with it is a no-op, not a crash.
  RgbaImage img = frame([&](DrawList& list) { list.submitImage({}, first, ImageRef{}, at(32, 32)); });
  EXPECT_EQ(img.atScreen(32, 32), kBlack);
}

TEST_F(HeadlessTest, UnloadedTexturesEmptyTheirHandlesAndItemsSkip) {
  TextureHandle tex = renderer->textures().add("white", RgbaImage::filled(4, 4, kWhite));
  ASSERT_TRUE(tex);
  RgbaImage img = frame([&](DrawList& list) {
    ImageRef ref;
    ref.pixelsPerUnit = 0.25f;
    list.submitImage({}, tex, ref, at(32, 32));
    renderer->textures().unload("white");  // gone between submission and flush
  });
  EXPECT_FALSE(tex);
  EXPECT_EQ(img.atScreen(32, 32), kBlack);
}

// The same scene in a window (SDL's dummy video driver, software renderer
// on the window surface) and headless gives the same pixels.
TEST(Renderer, WindowedMatchesHeadless) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  WindowOptions options;
  options.width = 64;
  options.height = 64;
  options.highDpi = false;
  auto window = Renderer::createWindowed(options);
  if (!window) GTEST_SKIP() << "no dummy video driver";
  auto headless = Renderer::createHeadless(64, 64);
  ASSERT_TRUE(headless);
  ASSERT_EQ(window->width(), 64);
  auto draw = [](Renderer& r) {
    RgbaImage checker = RgbaImage::filled(8, 8, kWhite);
    for (int i = 0; i < 8; ++i) checker.set(i, i, kBlue);
    TextureHandle tex = r.textures().add("checker", checker);
    ImageRef ref;
    ref.pixelsPerUnit = 0.5f;
    r.begin(Color{0.1f, 0.1f, 0.2f, 1});
    DrawList list;
    list.submitImage({2, 0}, tex, ref, at(48, 16), Color{1, 0.5f, 0.5f, 0.7f});  // tinted blit
    list.submitImage({2, 1}, tex, ref, Affine2::trs({16, 16}, 20, {1, 1}));       // textured triangles
    list.submitShape({0, 1}, CircleShape{20}, at(24, 40), Color{1, 0.5f, 0, 0.8f});
    list.submitShape({0, 0}, PolygonShape{{{2, 2}, {60, 8}, {30, 30}, {20, 12}}}, {}, Color::white());
    list.submitStroke({1, 0}, std::vector<Vec2>{{4, 60}, {40, 50}, {60, 62}}, StrokeStyle{2, 8, Color::red(), Color{0, 0, 1, 1}}, {});
    list.flush(r);
    RgbaImage img = r.readPixels();
    r.end();
    return img;
  };
  RgbaImage a = draw(*window);
  RgbaImage b = draw(*headless);
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  EXPECT_EQ(a.pixels, b.pixels);
  EXPECT_NE(a.atScreen(24, 40), a.atScreen(62, 30));  // something was drawn
}

}  // namespace
}  // namespace engine
