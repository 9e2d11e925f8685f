#pragma once
// Helpers shared by the render tests: a headless target and pixel checks.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"

namespace engine {
inline std::ostream& operator<<(std::ostream& os, Rgba8 c) {
  return os << "rgba(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}
}  // namespace engine

namespace engine::test {

constexpr Rgba8 kBlack{0, 0, 0, 255};
constexpr Rgba8 kRed{255, 0, 0, 255};
constexpr Rgba8 kGreen{0, 255, 0, 255};
constexpr Rgba8 kBlue{0, 0, 255, 255};
constexpr Rgba8 kWhite{255, 255, 255, 255};

inline bool near(Rgba8 a, Rgba8 b, int tolerance = 2) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
         std::abs(a.a - b.a) <= tolerance;
}

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    renderer = Renderer::createHeadless(64, 64);
    ASSERT_TRUE(renderer);
  }
  // One frame on a black background; the image is read before end().
  RgbaImage frame(const std::function<void(DrawList&)>& draw, Color background = Color::black()) {
    renderer->begin(background);
    DrawList list;
    draw(list);
    list.flush(*renderer);
    RgbaImage img = renderer->readPixels();
    renderer->end();
    return img;
  }
  std::unique_ptr<Renderer> renderer;
};

}  // namespace engine::test
