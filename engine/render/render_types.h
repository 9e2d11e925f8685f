#pragma once
// Value types shared by the render layer: meshes, blend modes, draw keys
// and read-back images.
//
// Coordinate conventions (every header in engine/render follows them):
// - Screen pixels: origin at the BOTTOM-LEFT corner of the render target,
//   x to the right, y up, one unit per output pixel. The renderer flips to
//   SDL's top-left origin internally; nothing above it ever sees SDL's y.
// - Local units: whatever a mesh or shape is authored in. Every draw takes
//   a model transform (engine::Affine2) from local units to screen pixels.
// - Texture coordinates (Vertex::uv): SDL's normalised ones, 0..1 across the
//   whole texture, origin at the TOP-LEFT texel, v growing downwards. The
//   helpers that build image quads convert image regions (pixels, top-left
//   origin, as in engine::ImageRef) into these; SDL rejects uv outside 0..1.
// - Colours: engine::Color, straight (not premultiplied) alpha, 0..1.

#include <cstdint>
#include <vector>

#include "engine/base/math.h"

namespace engine {

enum class BlendMode {
  Alpha,     // dst = src * a + dst * (1 - a): the default
  Additive,  // dst = src * a + dst
  Opaque,    // dst = src, alpha ignored
};

// Sorting key of one draw: lower layers draw first (further back); inside a
// layer lower orders draw first; equal keys keep submission order.
struct DrawKey {
  int sortLayer = 0;
  int orderInLayer = 0;
  constexpr bool operator==(const DrawKey&) const = default;
};

struct Vertex {
  Vec2 position;           // local units
  Color color = Color::white();
  Vec2 uv;                 // texture coordinates, see above; ignored untextured
};

// An indexed triangle list. Tessellators append to it, so one mesh can hold
// many shapes; indices are into `vertices`, three per triangle.
struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<int> indices;

  void clear() { vertices.clear(); indices.clear(); }
  bool empty() const { return indices.empty(); }
  size_t triangleCount() const { return indices.size() / 3; }
  int addVertex(Vec2 p, Color c, Vec2 uv = {}) {
    vertices.push_back({p, c, uv});
    return static_cast<int>(vertices.size()) - 1;
  }
  void addTriangle(int a, int b, int c) { indices.insert(indices.end(), {a, b, c}); }
  // Two triangles (a b c) (a c d); a b c d go round the quad. The software
  // backend recognises this pattern to draw screen-aligned quads as blits.
  void addQuad(int a, int b, int c, int d) { indices.insert(indices.end(), {a, b, c, a, c, d}); }
};

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Rgba8&) const = default;
};

// An RGBA8 image, rows stored top row first (as PNG files and SDL store
// them), four bytes per pixel in R G B A order.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  bool empty() const { return width <= 0 || height <= 0; }
  // Pixel at column x, row y counted from the TOP row.
  Rgba8 at(int x, int y) const {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  // Pixel at screen position (x, y) with the engine's bottom-left origin.
  Rgba8 atScreen(int x, int y) const { return at(x, height - 1 - y); }
  void set(int x, int y, Rgba8 c) {
    uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a;
  }
  static RgbaImage filled(int w, int h, Rgba8 c) {
    RgbaImage img{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * static_cast<size_t>(h) * 4)};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.set(x, y, c);
    return img;
  }
};

inline uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }
inline Rgba8 toRgba8(Color c) { return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}; }

// On-screen pixels per local unit of a transform (its larger axis scale);
// used to pick segment counts for curves.
inline float pixelScale(const Affine2& m) {
  float sx = std::sqrt(m.a * m.a + m.b * m.b);
  float sy = std::sqrt(m.c * m.c + m.d * m.d);
  return std::max(sx, sy);
}

}  // namespace engine
