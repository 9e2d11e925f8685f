/*
 * Draws a notebook-style picture in memory and writes pixel buffers as PNG bytes. GeneratePicture
 * fills an opaque RGBA buffer and paints over it in layers with blend and disc, so the order of
 * the drawing steps decides what covers what. EncodePng compresses the rows and wraps them in
 * chunks; PngHeaderOnly uses the same chunk writers without pixel data. No state is kept between
 * calls.
 */
#include "tools/devserver/png_image.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace ink::devserver {
namespace {

// PNG numbers go highest byte first; shifting gives that on any host, so 256 becomes 00 00 01 00.
void putBe32(std::string& out, uint32_t v) {
  out += static_cast<char>((v >> 24) & 0xFF);
  out += static_cast<char>((v >> 16) & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
  out += static_cast<char>(v & 0xFF);
}

void putChunk(std::string& out, const char* type, const std::string& data) {
  putBe32(out, static_cast<uint32_t>(data.size()));
  // The length written above counts the data alone, but the checksum covers type and data, so the
  // two are joined first. An empty chunk such as IEND still takes 12 bytes.
  std::string typed(type, 4);
  typed += data;
  out += typed;
  putBe32(out, static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(typed.data()),
                                           static_cast<uInt>(typed.size()))));
}

std::string headerChunk(uint32_t width, uint32_t height) {
  std::string ihdr;
  putBe32(ihdr, width);
  putBe32(ihdr, height);
  ihdr += '\x08';  // bit depth
  ihdr += '\x06';  // RGBA
  // Compression, filter and interlace method, all zero, which completes the 13 bytes IHDR must
  // have.
  ihdr += std::string(3, '\0');
  return ihdr;
}

// The array also holds a closing NUL, so users copy exactly 8 bytes.
const char kSignature[] = "\x89PNG\r\n\x1a\n";

struct Rgb {
  float r, g, b;
};

// Blends `c` over the pixel at `a` (0..1).
void blend(RgbaPicture& p, int x, int y, Rgb c, float a) {
  // Pixels outside the picture are skipped, which lets discs hang over the edges. The alpha byte
  // is never changed here, so the paper stays opaque.
  if (x < 0 || y < 0 || x >= p.width || y >= p.height || a <= 0) return;
  a = std::min(a, 1.0f);
  uint8_t* px = &p.pixels[(static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) * 4];
  px[0] = static_cast<uint8_t>(std::lround(px[0] * (1 - a) + c.r * 255 * a));
  px[1] = static_cast<uint8_t>(std::lround(px[1] * (1 - a) + c.g * 255 * a));
  px[2] = static_cast<uint8_t>(std::lround(px[2] * (1 - a) + c.b * 255 * a));
}

// A filled disc with a soft, one-pixel edge.
void disc(RgbaPicture& p, float cx, float cy, float radius, Rgb c, float alpha = 1) {
  // The box reaches a pixel past the radius to take in the soft edge.
  const int x0 = static_cast<int>(std::floor(cx - radius - 1)), x1 = static_cast<int>(std::ceil(cx + radius + 1));
  const int y0 = static_cast<int>(std::floor(cy - radius - 1)), y1 = static_cast<int>(std::ceil(cy + radius + 1));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
      // Coverage falls from 1 to 0 across one pixel around the radius, measured from the pixel's
      // centre. With radius 3, a distance of 2.4 gives 1, 3.2 gives 0.3 and 3.5 gives 0.
      blend(p, x, y, c, std::clamp(radius + 0.5f - d, 0.0f, 1.0f) * alpha);
    }
  }
}

}  // namespace

std::string EncodePng(const RgbaPicture& picture) {
  if (picture.width <= 0 || picture.height <= 0) return {};
  // The picture must hold row * height bytes, as rows are copied by offset. Each row gains a
  // filter byte in front, so a 2 x 2 picture packs (8 + 1) * 2 = 18 bytes.
  const size_t row = static_cast<size_t>(picture.width) * 4;
  std::string raw;
  raw.reserve((row + 1) * static_cast<size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    raw += '\0';  // filter: none
    raw.append(reinterpret_cast<const char*>(picture.pixels.data()) + row * static_cast<size_t>(y), row);
  }
  // Starts as the worst-case size for the buffer; compress2 replaces it with the length really
  // used. The resize after it cuts off the unused tail, which would otherwise end up in IDAT.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), 6) != Z_OK) {
    return {};
  }
  packed.resize(size);
  std::string out(kSignature, 8);
  putChunk(out, "IHDR", headerChunk(static_cast<uint32_t>(picture.width), static_cast<uint32_t>(picture.height)));
  putChunk(out, "IDAT", packed);
  putChunk(out, "IEND", {});
  return out;
}

std::string PngHeaderOnly(uint32_t width, uint32_t height) {
  std::string out(kSignature, 8);
  putChunk(out, "IHDR", headerChunk(width, height));
  putChunk(out, "IEND", {});
  return out;
}

RgbaPicture GeneratePicture(int width, int height, uint32_t seed) {
  RgbaPicture p;
  p.width = std::clamp(width, 1, 4096);
  p.height = std::clamp(height, 1, 4096);
  p.pixels.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4);
  // Cream paper.
  for (size_t i = 0; i < p.pixels.size(); i += 4) {
    p.pixels[i] = 0xFF;
    p.pixels[i + 1] = 0xFC;
    p.pixels[i + 2] = 0xF4;
    p.pixels[i + 3] = 0xFF;
  }
  // Scales the drawing to the shorter side: 256 x 256 gives 16, so lines are 24 pixels apart and
  // the margin is at x = 32.
  const float unit = static_cast<float>(std::min(p.width, p.height)) / 16.0f;
  // Ruled lines and the red margin.
  const Rgb rule{0.55f, 0.70f, 0.87f}, margin{0.89f, 0.47f, 0.47f};
  // The lower limit of 4 matters for tiny pictures, where a step of 0 would keep the loop from
  // ending.
  const int step = std::max(4, static_cast<int>(unit * 1.5f));
  for (int y = step; y < p.height; y += step)
    for (int x = 0; x < p.width; ++x) blend(p, x, y, rule, 0.45f);
  const int marginX = std::max(2, static_cast<int>(unit * 2));
  for (int y = 0; y < p.height; ++y) blend(p, marginX, y, margin, 0.6f);

  // The blot and the points draw from this one generator in turn. An added, removed or moved draw
  // shifts the values after it, and so changes the picture a seed gives.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> ux(static_cast<float>(marginX) + unit, static_cast<float>(p.width) - unit);
  std::uniform_real_distribution<float> uy(unit, static_cast<float>(p.height) - unit);
  static const Rgb palette[] = {{0.89f, 0.38f, 0.43f}, {0.29f, 0.53f, 0.78f}, {0.44f, 0.68f, 0.38f}, {0.95f, 0.70f, 0.24f}};
  const Rgb ink{0.18f, 0.16f, 0.15f};
  const Rgb colour = palette[seed % 4];
  // A soft blot of colour behind the trail.
  disc(p, ux(rng), uy(rng), unit * 4, colour, 0.25f);
  // The trail: dots along straight legs between the points, then the points.
  std::vector<std::pair<float, float>> points;
  // Seed 7, for example, picks palette entry 3 and 4 + 1 = 5 points.
  const int count = 4 + static_cast<int>(seed % 3);
  for (int i = 0; i < count; ++i) points.emplace_back(ux(rng), uy(rng));
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const auto [ax, ay] = points[i];
    const auto [bx, by] = points[i + 1];
    const float length = std::hypot(bx - ax, by - ay);
    // At unit 16 the dots are about 9.6 pixels apart, so a leg of 100 gets 10 steps and 11 dots,
    // both ends included. At least one step keeps t from dividing by zero when two points
    // coincide.
    const int dots = std::max(1, static_cast<int>(length / (unit * 0.6f)));
    for (int d = 0; d <= dots; ++d) {
      const float t = static_cast<float>(d) / static_cast<float>(dots);
      disc(p, ax + (bx - ax) * t, ay + (by - ay) * t, std::max(0.8f, unit * 0.12f), ink, 0.8f);
    }
  }
  for (size_t i = 0; i < points.size(); ++i) {
    disc(p, points[i].first, points[i].second, unit * 0.55f, ink);
    // A smaller disc over the ink one leaves a ring; the first point is filled with the blot's
    // colour to mark the start.
    disc(p, points[i].first, points[i].second, unit * 0.38f, i == 0 ? colour : Rgb{1, 0.99f, 0.96f});
  }
  return p;
}

}  // namespace ink::devserver
