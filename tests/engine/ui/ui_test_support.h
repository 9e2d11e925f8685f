#pragma once
// A World with canvases to put UI in, and a headless 640 x 1136 target to
// draw them on.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/world_fixture.h"

namespace engine {
inline std::ostream& operator<<(std::ostream& os, Rgba8 c) {
  return os << "rgba(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}
inline std::ostream& operator<<(std::ostream& os, Vec2 v) { return os << "(" << v.x << ", " << v.y << ")"; }
}  // namespace engine

namespace ui_test {

using namespace engine;

constexpr Rgba8 kBlack{0, 0, 0, 255};
constexpr Rgba8 kRed{255, 0, 0, 255};
constexpr Rgba8 kGreen{0, 255, 0, 255};
constexpr Rgba8 kBlue{0, 0, 255, 255};

inline ::testing::AssertionResult near(Vec2 a, Vec2 b, float tolerance = 1e-3f) {
  if (std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " is not " << b;
}

class UiFixture : public test::WorldFixture {
 protected:
  SceneObject& makeCanvas(int sortingOrder = 0, const std::string& name = "Canvas") {
    SceneObject& o = world().createObject(name);
    o.addComponent<Canvas>().sortingOrder = sortingOrder;
    return o;
  }
  // A child whose rectangle is `rect` in the parent's rectangle, measured
  // from the parent's bottom-left corner (anchors and pivot bottom-left).
  RectTransform& makeRect(SceneObject& parent, const std::string& name, Rect rect) {
    SceneObject& o = world().createObject(name);
    o.transform().setParent(&parent.transform(), false);
    auto& rt = o.addComponent<RectTransform>();
    rt.setAnchor({0, 0});
    rt.pivot = {0, 0};
    rt.anchoredPosition = {rect.x, rect.y};
    rt.sizeDelta = {rect.width, rect.height};
    return rt;
  }
  Image& makeImage(SceneObject& parent, const std::string& name, Rect rect, Color color) {
    auto& img = makeRect(parent, name, rect).gameObject().addComponent<Image>();
    img.color = color;
    return img;
  }
};

class DrawFixture : public UiFixture {
 protected:
  void SetUp() override {
    renderer = Renderer::createHeadless(640, 1136);
    ASSERT_TRUE(renderer);
    world().setService<Renderer>(renderer.get());
  }
  void TearDown() override { world().setService<Renderer>(nullptr); }

  // Every canvas of the World, submitted in hierarchy order into one list,
  // on a black background: onto the fixture's target through the World's
  // Renderer service, or onto another target with its own caches.
  RgbaImage draw(Renderer* target = nullptr) {
    Renderer& r = target ? *target : *renderer;
    r.begin(Color::black());
    DrawList list;
    for (Canvas* c : world().findObjectsOfType<Canvas>()) {
      if (target) c->submit(list, &r.textures(), &r.text());
      else c->submit(list);
    }
    list.flush(r);
    RgbaImage img = r.readPixels();
    r.end();
    return img;
  }
  static int count(const RgbaImage& img, Rgba8 colour) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) n += img.at(x, y) == colour ? 1 : 0;
    return n;
  }

  std::unique_ptr<Renderer> renderer;
};

}  // namespace ui_test
