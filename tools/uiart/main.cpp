// inktrail-uiart: draws the UI kit's few bitmap sprites from code.
//   inktrail-uiart --out resources/Sprites/UI     (re)writes every sprite
//   inktrail-uiart --list                         prints them
//
// Most of the kit is drawn by the renderer at run time (rounded panels,
// shadows, rings: engine/ui/shape_textures.h); these are the pictures a
// component needs as a texture: a repeating ruled-paper strip for the
// scrolling background and a pencil line for the pointing sprite.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/render_types.h"
#include "engine/render/renderer.h"

namespace {

using engine::RgbaImage;

struct Sprite {
  const char* name;
  const char* about;
  std::function<RgbaImage()> draw;
};

float coverage(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

void put(RgbaImage& img, int x, int y, float r, float g, float b, float a) {
  img.set(x, y, engine::Rgba8{engine::toByte(r), engine::toByte(g), engine::toByte(b), engine::toByte(a)});
}

// A deterministic speckle in 0..1 for the graphite's grain.
float grain(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// 128 x 64: clear, with one blue rule across the middle, a little darker
// at its centre line; tiles vertically into notebook paper.
RgbaImage ruledPaper() {
  RgbaImage img = RgbaImage::filled(128, 64, engine::Rgba8{141, 179, 222, 0});
  for (int y = 0; y < 64; ++y) {
    const float d = std::abs((static_cast<float>(y) + 0.5f) - 32.0f) - 1.2f;
    const float a = coverage(d) * 0.55f;
    for (int x = 0; x < 128; ++x) put(img, x, y, 141 / 255.0f, 179 / 255.0f, 222 / 255.0f, a);
  }
  return img;
}

// 256 x 32: a soft pencil stroke from the left edge to the right, round
// at both ends, ink with a faint grain.
RgbaImage pencilLine() {
  RgbaImage img = RgbaImage::filled(256, 32, engine::Rgba8{46, 42, 38, 0});
  const float r = 6.0f, x0 = 8.0f, x1 = 248.0f, cy = 16.0f;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 256; ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      const float cx = std::clamp(px, x0, x1);
      const float d = std::hypot(px - cx, py - cy) - r;
      const float a = coverage(d) * (0.78f + 0.22f * grain(x, y));
      put(img, x, y, 46 / 255.0f, 42 / 255.0f, 38 / 255.0f, a);
    }
  }
  return img;
}

const std::vector<Sprite>& sprites() {
  static const std::vector<Sprite> all = {
      {"paper_rule", "ruled-paper strip (scrolling background)", ruledPaper},
      {"pencil_line", "pencil stroke (pointing sprite)", pencilLine},
  };
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path out;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--list") {
      for (const Sprite& s : sprites()) std::printf("%s.png  %s\n", s.name, s.about);
      return 0;
    }
    if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
      continue;
    }
    std::fprintf(stderr, "usage: inktrail-uiart --out DIR | --list\n");
    return 2;
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: inktrail-uiart --out DIR | --list\n");
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  for (const Sprite& s : sprites()) {
    const auto file = out / (std::string(s.name) + ".png");
    if (!engine::savePngImage(s.draw(), file)) return 1;
    std::printf("%s\n", file.string().c_str());
  }
  return 0;
}
