/*
 * Works out UI rectangles from anchors, pivot and offsets by walking the parent chain. layoutOf()
 * starts from the outermost canvas, or from the screen when there is none, and applies layoutIn()
 * level by level down to the object. The size, corner and conversion methods repeat that walk on
 * each call and nothing is cached, so a changed field shows at once. The setters write plain
 * fields or the Transform.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {

Vec2 mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

RectLayout screenLayout(World& w) {
  return {Rect{0, 0, static_cast<float>(w.device().screenWidth()), static_cast<float>(w.device().screenHeight())},
          Affine2::identity()};
}

// The z angle of a rotation, degrees; 0 for the identity without trigonometry.
float zDegrees(const Quat& q) {
  if (q.x == 0 && q.y == 0 && q.z == 0) return 0;
  return q.eulerAngles().z;
}

}  // namespace

bool RectLayout::contains(Vec2 screenPoint) const {
  // A zero scale flattens the rectangle and leaves toScreen without an inverse, so there is no
  // area to hit.
  if (std::abs(toScreen.determinant()) < 1e-12f) return false;
  return rect.contains(toScreen.inverse().apply(screenPoint));
}

RectLayout layoutOf(const SceneObject& object) {
  std::vector<const SceneObject*> chain;
  for (const SceneObject* o = &object; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
    chain.push_back(o);
  // The outermost canvas on the chain drives the layout; without one the
  // screen does.
  size_t start = chain.size();
  RectLayout layout = screenLayout(object.world());
  for (size_t i = chain.size(); i-- > 0;) {
    if (const Canvas* c = chain[i]->getComponent<Canvas>()) {
      start = i;
      layout = c->rootLayout();
      break;
    }
  }
  // Starts just below the canvas, whose own RectTransform is thereby left out. The order is
  // outside in because layoutIn() needs the finished parent layout; a level without a
  // RectTransform leaves the layout as it is.
  for (size_t j = start; j-- > 0;) {
    if (const RectTransform* rt = chain[j]->getComponent<RectTransform>()) layout = rt->layoutIn(layout);
  }
  return layout;
}

RectLayout RectTransform::layout() const { return layoutOf(gameObject()); }

RectLayout RectTransform::layoutIn(const RectLayout& parent) const {
  const Vec2 pmin{parent.rect.x, parent.rect.y};
  const Vec2 psize{parent.rect.width, parent.rect.height};
  const Vec2 aMin = pmin + mul(psize, anchorMin);
  const Vec2 aMax = pmin + mul(psize, anchorMax);
  // In a 640 x 1136 parent, anchors at 0.5 put both points at (320, 568), so the size is sizeDelta
  // alone. Anchors of 0 and 1 span the parent, and a sizeDelta of (-20, -20) then gives 620 x
  // 1116.
  const Vec2 size = (aMax - aMin) + sizeDelta;
  const Vec2 pos = aMin + mul(aMax - aMin, pivot) + anchoredPosition;
  const Transform& t = transform();
  const Vec3 s = t.localScale();
  RectLayout out;
  out.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  // The object's own map applies first and the parent's second, so a parent's turn and scale carry
  // down to its children.
  out.toScreen = parent.toScreen * Affine2::trs(pos, zDegrees(t.localRotation()), {s.x, s.y});
  return out;
}

Vec2 RectTransform::size() const {
  Rect r = rect();
  return {r.width, r.height};
}

Rect RectTransform::parentRect() const {
  const Transform* p = transform().parent();
  if (!p) return screenLayout(world()).rect;
  return layoutOf(p->gameObject()).rect;
}

std::array<Vec2, 4> RectTransform::worldCorners() const {
  const RectLayout l = layout();
  const Rect& r = l.rect;
  return {l.toScreen.apply({r.x, r.y}), l.toScreen.apply({r.x, r.y + r.height}),
          l.toScreen.apply({r.x + r.width, r.y + r.height}), l.toScreen.apply({r.x + r.width, r.y})};
}

Rect RectTransform::screenRect() const {
  const auto c = worldCorners();
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vec2& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

Vec2 RectTransform::screenToLocal(Vec2 screenPoint) const { return layout().toScreen.inverse().apply(screenPoint); }

Vec2 RectTransform::localToScreen(Vec2 localPoint) const { return layout().toScreen.apply(localPoint); }

void RectTransform::setSize(Vec2 size) {
  const Rect p = parentRect();
  // Takes off what the anchors already supply: in a 640 wide parent with anchors 0 and 1, a width
  // of 600 stores -40. anchoredPosition is untouched, so the rectangle grows or shrinks around its
  // pivot.
  sizeDelta = size - mul(anchorMax - anchorMin, {p.width, p.height});
}

void RectTransform::setWidth(float width) { setSize({width, size().y}); }

void RectTransform::setHeight(float height) { setSize({size().x, height}); }

Vec2 RectTransform::offsetMin() const { return anchoredPosition - mul(sizeDelta, pivot); }

Vec2 RectTransform::offsetMax() const { return anchoredPosition + mul(sizeDelta, Vec2{1, 1} - pivot); }

void RectTransform::setOffsets(Vec2 min, Vec2 max) {
  sizeDelta = max - min;
  // Needs the new sizeDelta, so it comes second. Offsets of (10, 20) and (-10, -20) with a centred
  // pivot give a sizeDelta of (-20, -40) and a position of (0, 0).
  anchoredPosition = min + mul(sizeDelta, pivot);
}

void RectTransform::stretch(Vec2 min, Vec2 max) {
  setAnchors({0, 0}, {1, 1});
  setOffsets(min, max);
}

float RectTransform::rotation() const {
  float z = zDegrees(transform().localRotation());
  // Angles past a half turn are answered as negative ones: 270 becomes -90.
  return z > 180 ? z - 360 : z;
}

void RectTransform::setRotation(float degrees) { transform().setLocalRotation(Quat::aroundZ(degrees)); }

Vec2 RectTransform::scale() const { return transform().localScale().xy(); }

void RectTransform::setScale(Vec2 s) { transform().setLocalScale({s.x, s.y, transform().localScale().z}); }

Canvas* RectTransform::canvas() const { return gameObject().getComponentInParent<Canvas>(); }

}  // namespace engine
