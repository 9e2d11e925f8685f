// MyUtils: operations on UI elements (RectTransform).
//
// A UI element's "world" figures are those of the screen: its world
// position is its pivot in screen pixels, its world scale the product of the
// local scales (x, y) down from the root canvas times the canvas scale
// factor, its world rotation the sum of the local z rotations on that way:
// the same chain engine::layoutOf() walks.

#include <cmath>
#include <vector>

#include "engine/core/device.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "utils/my_utils.h"

namespace ink {

using engine::Affine2;
using engine::RectLayout;
using engine::RectTransform;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

namespace {

Vec2 mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

struct UiWorld {
  Vec2 scale{1, 1};
  float degrees = 0;
};

// Scale and rotation of an object's own space on the screen, by the chain
// layoutOf() uses: the outermost canvas gives its scale factor, the
// RectTransforms below it their local scale and z rotation.
UiWorld uiWorld(const SceneObject& object) {
  std::vector<const SceneObject*> chain;
  for (const SceneObject* o = &object; o;
       o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
    chain.push_back(o);
  size_t start = chain.size();
  UiWorld w;
  for (size_t i = chain.size(); i-- > 0;) {
    if (const engine::Canvas* c = chain[i]->getComponent<engine::Canvas>()) {
      start = i;
      const float s = c->scaleFactor();
      w.scale = {s, s};
      break;
    }
  }
  for (size_t j = start; j-- > 0;) {
    if (chain[j]->getComponent<RectTransform>()) {
      const engine::Transform& t = chain[j]->transform();
      w.scale = mul(w.scale, t.localScale().xy());
      const engine::Quat q = t.localRotation();
      if (q.x != 0 || q.y != 0 || q.z != 0) w.degrees += t.localEulerAngles().z;
    }
  }
  return w;
}

// The layout of the space an element is placed in (its parent's own space).
RectLayout parentLayout(const RectTransform& rt) {
  if (const engine::Transform* p = rt.transform().parent()) return engine::layoutOf(p->gameObject());
  const engine::Device& d = rt.world().device();
  return {engine::Rect{0, 0, static_cast<float>(d.screenWidth()), static_cast<float>(d.screenHeight())},
          Affine2::identity()};
}

Vec2 worldPosition(const RectTransform& rt) { return rt.layout().toScreen.apply({0, 0}); }

float safeDiv(float a, float b, float fallback) { return b != 0 ? a / b : fallback; }

}  // namespace

bool MyUtils::CheckPoinInsideRectTransform(Vec2 point, const RectTransform& rt) {
  const Vec2 size = rt.size();
  const float w = size.x, h = size.y;
  const Vec2 a = rt.anchoredPosition, p = rt.pivot;
  return a.x - w * p.x <= point.x && point.x <= a.x + (1 - p.x) * w && a.y - h * p.y <= point.y &&
         point.y <= a.y + (1 - p.y) * h;
}

Vec2 MyUtils::GetLocalPosFromRectTransform(const RectTransform& target) {
  const auto corners = target.worldCorners();  // bottom-left, top-left, top-right, bottom-right
  Vec2 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[1].y) / 2};
  if (const engine::Canvas* canvas = target.canvas();
      canvas && canvas->gameObject().getComponent<engine::CanvasScaler>()) {
    // The scaler's scale is the canvas scale factor (screen pixels per canvas unit).
    const float s = canvas->scaleFactor();
    centre = {safeDiv(centre.x, s, centre.x), safeDiv(centre.y, s, centre.y)};
  }
  return centre;
}

void MyUtils::CloneRectTransform(RectTransform& rect1, const RectTransform& rect2) {
  rect1.anchorMin = rect2.anchorMin;
  rect1.anchorMax = rect2.anchorMax;
  rect1.anchoredPosition = rect2.anchoredPosition;
  rect1.sizeDelta = rect2.sizeDelta;
  rect1.transform().setLocalScale(rect2.transform().localScale());
}

void MyUtils::FitTo(RectTransform& origin, const RectTransform& target) {
  // The anchors go to the centre first, so that placing the pivot below
  // is not undone by moving the anchors afterwards.
  origin.setAnchor(s_Center);
  origin.pivot = target.pivot;
  origin.sizeDelta = target.size();

  const RectLayout parent = parentLayout(origin);
  const SceneObject* parentObject =
      origin.transform().parent() ? &origin.transform().parent()->gameObject() : nullptr;
  const UiWorld parentWorld = parentObject ? uiWorld(*parentObject) : UiWorld{};
  const UiWorld targetWorld = uiWorld(target.gameObject());

  origin.setRotation(targetWorld.degrees - parentWorld.degrees);
  const Vec3 local = origin.transform().localScale();
  origin.transform().setLocalScale({safeDiv(targetWorld.scale.x, parentWorld.scale.x, local.x),
                                    safeDiv(targetWorld.scale.y, parentWorld.scale.y, local.y), local.z});

  // The pivot on the target's pivot: with centred anchors the pivot sits at
  // the anchor point plus the anchored position, in the parent's space.
  if (std::abs(parent.toScreen.determinant()) > 1e-12f) {
    const Vec2 inParent = parent.toScreen.inverse().apply(worldPosition(target));
    const Vec2 pmin{parent.rect.x, parent.rect.y}, psize{parent.rect.width, parent.rect.height};
    const Vec2 anchorPoint = pmin + mul(psize, s_Center);
    origin.anchoredPosition = inParent - anchorPoint;
  }
}

void MyUtils::Stretch(RectTransform& child) {
  child.anchorMin = {0, 0};
  child.anchorMax = {1, 1};
  child.pivot = {0.5f, 0.5f};
  child.sizeDelta = {0, 0};
  // A UI element's place is its anchored position (its Transform position is not used).
  child.anchoredPosition = {0, 0};
  child.transform().setLocalPosition({0, 0, 0});
  child.transform().setLocalScale({1, 1, 1});
}

Vec2 MyUtils::ScreenPointToAnchoredPosition(Vec2 screenPosition, const RectTransform& parentRect,
                                            const RectTransform& childRect) {
  const RectLayout layout = parentRect.layout();
  if (!(std::abs(layout.toScreen.determinant()) > 1e-12f)) return {0, 0};
  const Vec2 local = layout.toScreen.inverse().apply(screenPosition);
  const Vec2 pp = parentRect.pivot, s = parentRect.sizeDelta, ca = childRect.anchorMax;
  return {pp.x * s.x + local.x - ca.x * s.x, pp.y * s.y + local.y - ca.y * s.y};
}

engine::Rect MyUtils::RectTransformToScreenSpace(const RectTransform& transform) {
  const Vec2 size = mul(transform.size(), uiWorld(transform.gameObject()).scale);
  const Vec2 pos = worldPosition(transform);
  const float screenHeight = static_cast<float>(transform.world().device().screenHeight());
  return {pos.x - size.x * transform.pivot.x, screenHeight - pos.y - size.y * (1 - transform.pivot.y), size.x,
          size.y};
}

}  // namespace ink
