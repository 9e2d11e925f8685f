// Outside data reaching the renderer: sizes from documents, transforms that
// overflow, pictures that lie about their size. Nothing may hang, crash or
// convert out of range (the sanitizer build checks float-to-int casts).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/base/console.h"
#include "engine/render/image_guard.h"
#include "engine/render/screen_guard.h"
#include "engine/render/tessellate.h"
#include "engine/render/text.h"
#include "engine/render/texture_cache.h"
#include "tests/engine/render/render_test_util.h"

namespace engine {
namespace {

using HostileRender = test::HeadlessTest;
using test::kBlack;
using test::kGreen;
using test::kRed;
using test::kWhite;

constexpr float kHostileInf = std::numeric_limits<float>::infinity();
constexpr float kHostileNaN = std::numeric_limits<float>::quiet_NaN();
// The largest finite float passes an isfinite check, yet doubling or squaring it gives infinity,
// so it can get further into the code than infinity or NaN would.
constexpr float kHostileMax = std::numeric_limits<float>::max();

Affine2 placedAt(float x, float y) { return Affine2::translate({x, y}); }

// Each shape takes two paths: straight into the tessellator, where the vertex count is bounded,
// and through a whole frame at an ordinary position. Getting to the end of the loop is the main
// result, so the images are not kept.
TEST_F(HostileRender, ShapesWithHostileSizesDrawNothingAndEnd) {
  const std::vector<std::pair<const char*, Shape>> shapes = {
      {"circle of FLT_MAX", CircleShape{kHostileMax}},
      {"circle of 2147483647 (a skeleton radius)", CircleShape{2147483647.0f}},
      {"circle of infinity", CircleShape{kHostileInf}},
      {"circle of NaN", CircleShape{kHostileNaN}},
      {"ring to FLT_MAX", RingShape{1, kHostileMax}},
      {"rounded rect of 3.4e38", RoundedRectShape{{3.4e38f, 3.4e38f}, 0.1f}},
      {"rounded rect of -3.4e38", RoundedRectShape{{-3.4e38f, 3.4e38f}, 0.1f}},
      {"rounded rect with a NaN corner", RoundedRectShape{{10, 10}, kHostileNaN}},
      {"polygon with a NaN", PolygonShape{{{0, 0}, {10, 0}, {kHostileNaN, 10}}}},
      {"polygon to FLT_MAX", PolygonShape{{{0, 0}, {kHostileMax, 0}, {0, kHostileMax}}}},
      {"polyline with infinity", PolylineShape{{{0, 0}, {kHostileInf, 5}}, 2}},
      {"polyline of FLT_MAX width", PolylineShape{{{0, 0}, {10, 5}}, kHostileMax}},
  };
  for (const auto& [name, shape] : shapes) {
    SCOPED_TRACE(name);
    Mesh mesh;
    appendShape(mesh, shape, Color::white(), 100);
    // A vertex count derived from the size could ask for any amount of memory, so 4096 is the
    // ceiling here whatever the radius.
    EXPECT_LE(mesh.vertices.size(), 4u * 1024u);
    frame([&](DrawList& list) { list.submitShape({}, shape, placedAt(32, 32), Color::white()); });
  }
  // Segment counts from a document are clamped.
  Mesh mesh;
  // The radius is an ordinary 1, so only the requested count is extreme. The bound allows one
  // vertex per segment and two to spare.
  appendCircle(mesh, {}, 1, std::numeric_limits<int>::max(), Color::white());
  EXPECT_LE(mesh.vertices.size(), static_cast<size_t>(kMaxSegments) + 2);
  // Casting infinity or NaN to int is undefined in C++, so the count has to be bounded before it
  // becomes an integer. Huge radii end at the upper bound of 256, while NaN, which has no order,
  // gets 8.
  EXPECT_EQ(circleSegmentsFor(kHostileMax), 256);
  EXPECT_EQ(circleSegmentsFor(kHostileInf), 256);
  EXPECT_EQ(circleSegmentsFor(kHostileNaN), 8);
}

TEST_F(HostileRender, TransformsThatOverflowAreDroppedOrClipped) {
  // A sane shape under a scale of 1e30 reaches infinity in most corners:
  // those triangles are dropped, and the few left with finite corners are
  // clipped (what they cover is whatever those corners span). A NaN scale
  // draws nothing.
  (void)frame([&](DrawList& list) {
    list.submitShape({}, CircleShape{5}, Affine2::trs({32, 32}, 10, {1e30f, 1e30f}), Color::white());
  });
  RgbaImage img = frame([&](DrawList& list) {
    // Only the x scale is NaN; the ordinary y scale must not let a part of the circle through.
    list.submitShape({}, CircleShape{5}, Affine2::trs({32, 32}, 0, {kHostileNaN, 1}), Color::white());
  });
  EXPECT_EQ(img.atScreen(32, 32), kBlack);
  // A square far larger than the screen still covers it: clipped, not dropped.
  img = frame([&](DrawList& list) {
    // The half side is a million pixels and the screen corners lie about 45 pixels from the
    // centre, so every pixel is inside. The 30 degree turn means the square is not screen-aligned
    // and cannot be drawn as a plain rectangle fill.
    list.submitShape({}, RoundedRectShape{{2e6f, 2e6f}, 0}, Affine2::trs({32, 32}, 30, {1, 1}), Color::red());
  });
  for (int p : {0, 32, 63}) EXPECT_EQ(img.atScreen(p, p), kRed) << p;
  // A triangle with one corner five million pixels away keeps its part on screen.
  img = frame([&](DrawList& list) {
    list.submitShape({}, PolygonShape{{{4, 4}, {5e6f, 4}, {4, 60}}}, Affine2::identity(), Color{0, 1, 0, 1});
  });
  EXPECT_EQ(img.atScreen(10, 10), kGreen);
  // The long edge falls from y = 60 to y = 4 over five million pixels, so at x = 60 it is still at
  // about 59.999. Row 50 is therefore covered and row 62 is not; imprecise clipping would tilt the
  // edge and show up here.
  EXPECT_EQ(img.atScreen(60, 50), kGreen);
  EXPECT_EQ(img.atScreen(10, 62), kBlack) << "above the long edge";
}

// A scene of 4845 skeletons took seconds a frame: each submission reserved
// exactly its own vertices, so the list was copied whole every time.
TEST(DrawListSize, ManySubmissionsAreLinear) {
  Mesh mesh;
  appendCircle(mesh, {}, 10, 16, Color::white());
  DrawList list;
  // If submission i copied the i meshes before it, 40000 of them would cost about 800 million mesh
  // copies, which shows as running time. The size check adds that no submission is merged or lost.
  for (int i = 0; i < 40000; ++i) list.submitMesh({}, mesh, Affine2::translate({1, 1}));
  EXPECT_EQ(list.size(), 40000u);
}

// A false result tells the caller to go on using its own arrays; true means the output arrays hold
// the triangles to draw instead. Both answers are tested, first with ordinary corners and then
// with hostile ones.
TEST(ScreenGuard, ClipsToTheGuardBoxAndKeepsCleanInputAsItIs) {
  auto corner = [](float x, float y) {
    ScreenVertex v;
    v.position = {x, y};
    return v;
  };
  std::vector<ScreenVertex> clean = {corner(0, 0), corner(100, 0), corner(0, 100)};
  std::vector<int> tri = {0, 1, 2};
  std::vector<ScreenVertex> outV;
  std::vector<int> outI;
  EXPECT_FALSE(guardScreenTriangles(clean, tri, outV, outI));

  std::vector<ScreenVertex> far = {{{0, 0}, {255, 0, 0, 255}, {0, 0}},
                                   {{kHostileMax, 0}, {0, 255, 0, 255}, {1, 0}},
                                   {{0, 100}, {0, 0, 255, 255}, {0, 1}},
                                   corner(kHostileNaN, 0)};
  // Three triangles: the first has a finite corner far outside the box and must be cut, the second
  // uses the NaN corner 3, and the third names vertex 99 in a list of four.
  std::vector<int> two = {0, 1, 2, 0, 3, 2, 0, 1, 99};
  ASSERT_TRUE(guardScreenTriangles(far, two, outV, outI));
  // Without this check an output that dropped everything would pass the loop below, which would
  // have nothing to look at.
  ASSERT_FALSE(outI.empty());
  ASSERT_EQ(outI.size() % 3, 0u);
  for (int i : outI) {
    // The new indices refer to outV and not to the input, because cutting a triangle creates
    // corners that the input does not have.
    const Vec2 p = outV[static_cast<size_t>(i)].position;
    EXPECT_TRUE(std::isfinite(p.x) && p.x >= kScreenGuardMin && p.x <= kScreenGuardMax) << p.x;
    EXPECT_TRUE(std::isfinite(p.y) && p.y >= kScreenGuardMin && p.y <= kScreenGuardMax) << p.y;
  }
}

TEST_F(HostileRender, TextInAnEndlessBoxEnds) {
  // A TextMesh with a boxSize of +-3.4e38 once made the splitter run until memory ran out.
  TextStyle style;
  // Centred alignment depends on the extent of the box and not just on one corner, so a bad width
  // or height reaches the text position.
  style.hAlign = HAlign::Centre;
  style.vAlign = VAlign::Middle;
  // The first box is finite at every edge: -1.7e38 + 3.4e38 is 1.7e38, still below the float
  // limit. The others bring infinity and NaN in directly.
  for (Rect box : {Rect{-1.7e38f, -1.7e38f, 3.4e38f, 3.4e38f}, Rect{kHostileInf, kHostileInf, kHostileInf, kHostileInf}, Rect{kHostileNaN, 0, kHostileNaN, 10}}) {
    frame([&](DrawList& list) { renderer->text().submit(list, {}, "Hello", style, box, placedAt(32, 32)); });
  }
  // One hostile value at a time: the boxes above were tried with the default text size, and from
  // here the box is ordinary and only the size is extreme.
  style.size = kHostileMax;
  frame([&](DrawList& list) { renderer->text().submit(list, {}, "Hello", style, {0, 0, 64, 64}, placedAt(0, 0)); });
  style.size = kHostileNaN;
  frame([&](DrawList& list) { renderer->text().submit(list, {}, "Hello", style, {0, 0, 64, 64}, placedAt(0, 0)); });
}

// ------------------------------------------------------------------ images

std::string bigEndian32(uint32_t v) {
  // Each cast keeps the low eight bits of its shifted value, so 4000 (0x0FA0) becomes 00 00 0F A0.
  // The braces make a string of exactly four characters, zeros included.
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A PNG without pixels: signature, header chunk and end chunk (CRCs left as zeros).
std::string pngHeaderOf(uint32_t width, uint32_t height, uint8_t depth = 8, uint8_t colour = 6) {
  // Other tests cut and patch this layout by offset. Signature (8), chunk length (4) and type (4)
  // put the width at byte 16 and the height at byte 20; the 13 data bytes and the CRC end the
  // header chunk at byte 33. Changing the order or size of a field here breaks those offsets.
  std::string b("\x89PNG\r\n\x1a\n", 8);
  b += bigEndian32(13) + "IHDR" + bigEndian32(width) + bigEndian32(height);
  b += static_cast<char>(depth);
  b += static_cast<char>(colour);
  b += std::string(3, '\0') + bigEndian32(0);
  return b + bigEndian32(0) + "IEND" + bigEndian32(0);
}

std::string jpegHeaderOf(uint16_t width, uint16_t height) {
  std::string b = "\xFF\xD8";
  // The explicit length is needed because the literal contains zero bytes; without it the string
  // would stop at the first one.
  b += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
  b += std::string("\xFF\xC0\x00\x11\x08", 5);
  // Height goes before width, the reverse of the PNG header. Each is written high byte first.
  b += static_cast<char>(height >> 8);
  b += static_cast<char>(height & 0xFF);
  b += static_cast<char>(width >> 8);
  b += static_cast<char>(width & 0xFF);
  b += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
  return b;
}

// The built files hold no pixels and their CRCs are zero, so acceptance rests on the chunk
// structure and the stated size alone. 4096 x 4096 is exactly the budget of 16777216 pixels and
// passes; 8192 x 4097 has a permitted side but twice the pixels. 65536 x 65536 would wrap to 0 in
// a 32-bit product, so it must not slip under the budget.
TEST(ImageGuard, HeadersAreCheckedBeforeAnythingIsDecoded) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;  // empty: accepted
  } cases[] = {
      {"a small PNG", pngHeaderOf(64, 32), ""},
      {"4096 x 4096", pngHeaderOf(4096, 4096), ""},
      {"16385 x 16385 at 16 bits", pngHeaderOf(16385, 16385, 16), "16385 x 16385 pixels: a side is longer than the 8192"},
      {"20000 x 20000", pngHeaderOf(20000, 20000), "a side is longer"},
      {"65536 x 65536", pngHeaderOf(65536, 65536), "a side is longer"},
      {"2^32-1 wide", pngHeaderOf(0xFFFFFFFFu, 1), "a side is longer"},
      {"over the pixel budget", pngHeaderOf(8192, 4097), "is more than the 16777216 pixels allowed"},
      {"no area", pngHeaderOf(0, 10), "has no area"},
      {"bad bit depth", pngHeaderOf(10, 10, 7), "invalid header (colour type 6, bit depth 7)"},
      {"bad colour type", pngHeaderOf(10, 10, 8, 5), "invalid header"},
      {"cut short", pngHeaderOf(10, 10).substr(0, 20), "PNG image without a header chunk"},
      {"a chunk longer than the file", pngHeaderOf(10, 10).substr(0, 33) + bigEndian32(16785408) + "IDAT" + "xyz",
       "PNG image cut short (its IDAT chunk claims 16785408 bytes, 3 are left)"},
      {"no end chunk", pngHeaderOf(10, 10).substr(0, 33), "PNG image cut short (no IEND chunk)"},
      {"a small JPEG", jpegHeaderOf(640, 480), ""},
      {"a huge JPEG", jpegHeaderOf(65535, 65535), "JPEG image of 65535 x 65535 pixels: a side is longer"},
      {"a JPEG without a frame", std::string("\xFF\xD8\xFF\xD9", 4), "JPEG image without a readable frame header"},
      {"a BMP", "BM" + std::string(60, '\0'), "not a PNG or JPEG image"},
      {"nothing", "", "empty file, not an image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImageCheck check = checkImageBytes(c.bytes);
    if (c.error.empty()) {
      EXPECT_TRUE(check) << check.error;
    } else {
      EXPECT_FALSE(check);
      // The expected text may be just a part of the message. An empty string is found in any
      // message, which is why accepted cases need their own branch.
      EXPECT_NE(check.error.find(c.error), std::string::npos) << check.error;
    }
  }
  EXPECT_EQ(checkImageBytes(pngHeaderOf(64, 32)).width, 64);
  // Unequal sides show that the two JPEG fields are not swapped: 480 is the height and 640 the
  // width.
  EXPECT_EQ(checkImageBytes(jpegHeaderOf(640, 480)).height, 480);
  ImageLimits tight;
  tight.maxSide = 16;
  // 17 x 1 is only 17 pixels, so it is the side limit passed in that refuses it, not the pixel
  // budget.
  EXPECT_FALSE(checkImageBytes(pngHeaderOf(17, 1), tight));
}

// Adds a scratch folder to the headless renderer. The process id in its name keeps test processes
// running side by side apart, but tests within one process share the name, so each has to remove
// the folder when it ends.
class ImageFiles : public test::HeadlessTest {
 protected:
  void SetUp() override {
    // The base class creates the renderer, which the tests here use through its texture cache.
    HeadlessTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() / ("ink-images-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "Sprites");
  }
  // GoogleTest calls this after a failed assertion too, so no files are left for the next test.
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void write(const std::filesystem::path& file, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // a test loads the file. Binary mode keeps newline bytes in the image data unchanged.
    std::ofstream(file, std::ios::binary) << bytes;
  }
  std::string read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path dir_;
};

TEST_F(ImageFiles, APictureThatLiesAboutItsSizeIsRefusedWithAMessage) {
  ASSERT_TRUE(savePngImage(RgbaImage::filled(8, 4, kGreen), dir_ / "Sprites" / "good.png"));
  std::string huge = pngHeaderOf(65536, 65536, 16) + std::string(1000, '\0');
  write(dir_ / "Sprites" / "huge.png", huge);
  std::string good = read(dir_ / "Sprites" / "good.png");
  std::string lying = good;
  // Overwrites width and height in the header chunk. 4000 x 4000 is 16000000 pixels with sides
  // under 8192, so the size check passes and the decoder itself has to refuse the file, hence the
  // different message below.
  lying.replace(16, 8, bigEndian32(4000) + bigEndian32(4000));  // within the budget, but the data is not there
  write(dir_ / "Sprites" / "lying.png", lying);

  ConsoleCapture console;
  // The echo setting outlives this test and is switched back on below. The checks in between are
  // EXPECTs, which carry on after a failure; a failing ASSERT would return and leave the echo off.
  console::setEchoToStderr(false);
  renderer->textures().setResourceRoot(dir_);
  EXPECT_TRUE(renderer->textures().load("Sprites/good"));
  EXPECT_FALSE(renderer->textures().load("Sprites/huge"));
  EXPECT_TRUE(console.contains(LogLevel::Warning, "huge.png: PNG image of 65536 x 65536 pixels: a side is longer"));
  EXPECT_FALSE(renderer->textures().load("Sprites/lying"));
  EXPECT_TRUE(console.contains(LogLevel::Warning, "lying.png: cannot decode the PNG image"));
  EXPECT_TRUE(loadPngImage(dir_ / "Sprites" / "huge.png").empty());
  console::setEchoToStderr(true);

  // The same guard for bytes in memory (a downloaded picture).
  std::string error;
  RgbaImage decoded = decodeImageBytes(good, &error);
  ASSERT_FALSE(decoded.empty()) << error;
  EXPECT_EQ(decoded.width, 8);
  EXPECT_TRUE(decodeImageBytes(huge, &error).empty());
  EXPECT_NE(error.find("a side is longer"), std::string::npos) << error;
  EXPECT_TRUE(decodeImageBytes(good.substr(0, good.size() / 2), &error).empty());
  EXPECT_TRUE(decodeImageBytes("BM" + std::string(100, 'x'), &error).empty());
  // The same string was filled by the earlier failures, so an exact match shows that each call
  // replaces the message and does not append to it.
  EXPECT_EQ(error, "not a PNG or JPEG image");
}

// A relative resources folder once put the folder in front twice ("r/r/...").
TEST_F(ImageFiles, ARelativeResourceRootLoadsPathsResolvedElsewhere) {
  ASSERT_TRUE(savePngImage(RgbaImage::filled(4, 4, kWhite), dir_ / "Sprites" / "dot.png"));
  const auto cwd = std::filesystem::current_path();
  // From the parent folder, the bare folder name is a valid relative path to the scratch folder.
  std::filesystem::current_path(dir_.parent_path());
  renderer->textures().setResourceRoot(dir_.filename());
  // The root has to become absolute when it is set; kept relative, it would point elsewhere once
  // the working directory changes.
  EXPECT_TRUE(renderer->textures().resourceRoot().is_absolute());
  // A path that already includes the root must be used as it is, while the short form in the next
  // check still gets the root put in front.
  EXPECT_TRUE(renderer->textures().load((dir_ / "Sprites" / "dot.png").string()));
  EXPECT_TRUE(renderer->textures().load("Sprites/dot"));
  // The working directory belongs to the whole process, so it is restored for the tests that
  // follow.
  std::filesystem::current_path(cwd);
}

}  // namespace
}  // namespace engine
