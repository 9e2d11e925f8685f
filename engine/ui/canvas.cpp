/*
 * Turns the object tree under a canvas into draw items and pointer hits. Drawing and hit testing
 * share one walk, forEachDrawn, which hands each object its layout and a CanvasNodeState.
 * topState() seeds that state, stateAt() folds in the object's own group, and childState() narrows
 * the clip for the objects below. Sizes rest on the root canvas's scale, so nested canvases work
 * in the same units as their root.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/base/console.h"
#include "engine/core/world.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"
#include "engine/render/text.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace engine {

float CanvasScaler::scaleFor(Vec2 screen, Vec2 reference, float match) {
  // Keeps log2 away from zero and negative ratios, and gives rootLayout() a usable divisor.
  if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  const float m = clamp01(match);
  const float logWidth = std::log2(screen.x / reference.x);
  const float logHeight = std::log2(screen.y / reference.y);
  // Blending logarithms lets opposite stretches cancel. A 1280x568 screen against 640x1136 gives
  // logs 1 and -1, so a match of 0.5 yields 2^0 = 1, where averaging the factors 2 and 0.5 would
  // give 1.25.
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
    // Each canvas found higher up replaces the last, so the outermost one wins. Starting from this
    // object's own canvas keeps root non-null for the dereference below.
    if (Canvas* c = p->gameObject().getComponent<Canvas>()) root = c;
  }
  return *root;
}

float Canvas::scaleFactor() const {
  const Canvas& root = rootCanvas();
  // Only the root's scaler counts; one on a nested canvas is ignored, and a disabled one leaves
  // the scale at 1.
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
  // With a scale of 2, a 1280x2272 screen becomes a 640x1136 rectangle, and the transform
  // multiplies by 2 again to reach pixels.
  return {Rect{0, 0, screen.x / s, screen.y / s}, Affine2::scale({s, s})};
}

void Canvas::submit(DrawList& list) {
  World& w = world();
  TextureCache* textures = w.service<TextureCache>();
  TextRenderer* text = w.service<TextRenderer>();
  // The renderer fills in only what is lacking, so a service set on the World takes precedence.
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
  context.scale = scaleFactor();
  forEachDrawn([&](SceneObject& object, const RectLayout& layout, const CanvasNodeState& state) {
    // Skips this object's graphics, not the walk: a descendant whose group ignores its parents can
    // have a visible alpha again.
    if (state.alpha <= 0) return;
    for (const auto& c : object.components()) {
      if (c->destroyed() || !c->enabled()) continue;
      auto* g = dynamic_cast<Graphic*>(c.get());
      if (!g) continue;
      context.alpha = state.alpha;
      // Pushed and popped around each graphic, so the clip never carries over to the next object,
      // which may be under another mask or none.
      if (state.clipped) list.pushClip(state.clip);
      g->draw(context, layout);
      if (state.clipped) list.popClip();
    }
  });
}

Graphic* Canvas::raycast(Vec2 screenPoint) const {
  Graphic* hit = nullptr;
  forEachDrawn([&](SceneObject& object, const RectLayout& layout, const CanvasNodeState& state) {
    if (!state.blocksRaycasts || (state.clipped && !state.clip.contains(screenPoint))) return;
    for (const auto& c : object.components()) {
      if (c->destroyed() || !c->enabled()) continue;
      auto* g = dynamic_cast<Graphic*>(c.get());
      // The walk runs in draw order, so overwriting the earlier hit leaves the topmost graphic.
      // Alpha is not consulted, so a fully faded graphic can still be hit.
      if (g && g->raycastTarget && g->hitTest(screenPoint, layout)) hit = g;
    }
  });
  return hit;
}

CanvasNodeState Canvas::topState() const {
  CanvasNodeState s;
  if (isRootCanvas()) return s;
  // The groups above a nested canvas apply to it as well.
  const Transform* p = transform().parent();
  // Starts at the parent because visitNode() applies this object's own group through stateAt().
  // Counting it here too would turn an alpha of 0.5 into 0.25. Clipping is not gathered, so masks
  // above a nested canvas do not reach it.
  s.alpha = CanvasGroup::alphaAt(p->gameObject());
  for (const Transform* t = p; t; t = t->parent()) {
    const CanvasGroup* g = t->gameObject().getComponent<CanvasGroup>();
    if (!g || !g->enabled()) continue;
    if (!g->blocksRaycasts) s.blocksRaycasts = false;
    if (g->ignoreParentGroups) break;
  }
  return s;
}

CanvasNodeState Canvas::stateAt(const SceneObject& object, CanvasNodeState above) {
  const CanvasGroup* g = object.getComponent<CanvasGroup>();
  if (!g || !g->enabled()) return above;
  const float a = std::clamp(g->alpha, 0.0f, 1.0f);
  // Under an alpha of 0.5, a group with 0.4 gives 0.2, or 0.4 when it ignores its parents. The
  // clip is kept either way, since masks are not groups.
  if (g->ignoreParentGroups) {
    above.alpha = a;
    above.blocksRaycasts = g->blocksRaycasts;
  } else {
    above.alpha *= a;
    above.blocksRaycasts = above.blocksRaycasts && g->blocksRaycasts;
  }
  return above;
}

CanvasNodeState Canvas::childState(const SceneObject& object, const RectLayout& layout, CanvasNodeState own) {
  const RectMask2D* mask = object.getComponent<RectMask2D>();
  if (!mask || !mask->enabled()) return own;
  const Rect& r = layout.rect;
  // All four corners go through the transform because a rotated rectangle's screen bounds can be
  // set by any of them.
  const Vec2 corners[4] = {layout.toScreen.apply({r.x, r.y}), layout.toScreen.apply({r.x, r.y + r.height}),
                           layout.toScreen.apply({r.x + r.width, r.y + r.height}),
                           layout.toScreen.apply({r.x + r.width, r.y})};
  float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const Vec2& c : corners) {
    x0 = std::min(x0, c.x);
    x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y);
    y1 = std::max(y1, c.y);
  }
  // Intersects with the clip inherited from outer masks, so nesting can only shrink the visible
  // area.
  if (own.clipped) {
    x0 = std::max(x0, own.clip.x);
    y0 = std::max(y0, own.clip.y);
    x1 = std::min(x1, own.clip.x + own.clip.width);
    y1 = std::min(y1, own.clip.y + own.clip.height);
  }
  own.clipped = true;
  // Masks that do not overlap would give a negative size: an outer clip of x 0 to 100 and a mask
  // from 150 to 200 leave x0 = 150 and x1 = 100, which becomes width 0.
  own.clip = {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
  return own;
}

}  // namespace engine
