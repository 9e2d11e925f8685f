#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/base/console.h"
#include "engine/core/world.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"
#include "engine/render/text.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace engine {

float CanvasScaler::scaleFor(Vec2 screen, Vec2 reference, float match) {
  if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  const float m = clamp01(match);
  const float logWidth = std::log2(screen.x / reference.x);
  const float logHeight = std::log2(screen.y / reference.y);
  return std::exp2(lerp(logWidth, logHeight, m));
}

void Canvas::awake() {
  gameObject().getOrAddComponent<RectTransform>();
  EventSystem::ensure(world());
}

bool Canvas::isRootCanvas() const {
  const Transform* p = transform().parent();
  return !p || !p->gameObject().getComponentInParent<Canvas>();
}

Canvas& Canvas::rootCanvas() const {
  Canvas* root = gameObject().getComponent<Canvas>();
  for (const Transform* p = transform().parent(); p; p = p->parent()) {
    if (Canvas* c = p->gameObject().getComponent<Canvas>()) root = c;
  }
  return *root;
}

float Canvas::scaleFactor() const {
  const Canvas& root = rootCanvas();
  if (const CanvasScaler* s = root.gameObject().getComponent<CanvasScaler>(); s && s->enabled())
    return s->scaleFactor(screenSize());
  return 1;
}

Vec2 Canvas::screenSize() const {
  Device& d = world().device();
  return {static_cast<float>(d.screenWidth()), static_cast<float>(d.screenHeight())};
}

Vec2 Canvas::size() const {
  const Rect r = isRootCanvas() ? rootLayout().rect : layoutOf(gameObject()).rect;
  return {r.width, r.height};
}

RectLayout Canvas::rootLayout() const {
  const float s = scaleFactor();
  const Vec2 screen = screenSize();
  return {Rect{0, 0, screen.x / s, screen.y / s}, Affine2::scale({s, s})};
}

void Canvas::submit(DrawList& list) {
  World& w = world();
  TextureCache* textures = w.service<TextureCache>();
  TextRenderer* text = w.service<TextRenderer>();
  if (Renderer* r = w.service<Renderer>()) {
    if (!textures) textures = &r->textures();
    if (!text) text = &r->text();
  }
  if ((!textures || !text) && !warnedNoServices_) {
    warnedNoServices_ = true;
    console::warning("Canvas '" + gameObject().name() +
                     "': the World has no Renderer (or TextureCache and TextRenderer) service; sprites and texts are "
                     "not drawn");
  }
  submit(list, textures, text);
}

void Canvas::submit(DrawList& list, TextureCache* textures, TextRenderer* text) {
  if (!isActiveAndEnabled()) return;
  CanvasDrawContext context{list, DrawKey{kCanvasSortLayer, sortOrder()}, textures, text, world().resources()};
  forEachDrawn([&](SceneObject& object, const RectLayout& layout) {
    for (const auto& c : object.components()) {
      if (c->destroyed() || !c->enabled()) continue;
      if (auto* g = dynamic_cast<Graphic*>(c.get())) g->draw(context, layout);
    }
  });
}

Graphic* Canvas::raycast(Vec2 screenPoint) const {
  Graphic* hit = nullptr;
  forEachDrawn([&](SceneObject& object, const RectLayout& layout) {
    for (const auto& c : object.components()) {
      if (c->destroyed() || !c->enabled()) continue;
      auto* g = dynamic_cast<Graphic*>(c.get());
      if (g && g->raycastTarget && g->hitTest(screenPoint, layout)) hit = g;
    }
  });
  return hit;
}

}  // namespace engine
