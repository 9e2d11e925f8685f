#pragma once
// RectTransform: the rectangle of a UI object inside its parent's rectangle.
// Every UI object has one, next to its Transform (graphics, buttons and
// canvases add one when they wake if the object has none).
//
// Units: canvas units. A root canvas maps them to screen pixels by its scale
// factor (see canvas.h); with a 640 x 1136 reference on a 640 x 1136 screen
// one canvas unit is one pixel. Screen positions are pixels with the origin
// at the bottom-left.
//
// Layout, per axis, in the parent's rectangle P (its own space):
//   anchor points   aMin = P.min + P.size * anchorMin, aMax = P.min + P.size * anchorMax
//   size            (aMax - aMin) + sizeDelta
//   pivot position  aMin + (aMax - aMin) * pivot + anchoredPosition
// The object's own space has its origin at the pivot position, turned by the
// Transform's local z rotation and scaled by its local scale (x, y); its
// rect() is the rectangle in that space: (-pivot * size, size). The
// Transform's local position is not used by UI objects.
//
// The rectangle of a root canvas is driven by the canvas: (0, 0) to the
// canvas size, origin bottom-left; its own fields are ignored. A parent
// without a RectTransform passes its parent's rectangle through. An object
// with no canvas above it is laid out in the screen rectangle (1 unit = 1
// pixel).
//
// Everything here is computed on demand from the parent chain (cost: the
// depth of the object); a canvas computes its objects top-down once per draw.

#include <array>
#include <string_view>

#include "engine/base/math.h"
#include "engine/core/component.h"

namespace engine {

class Canvas;
class SceneObject;

// Where an object's rectangle is: `rect` in the object's own space and the
// map from that space to screen pixels.
struct RectLayout {
  Rect rect;
  Affine2 toScreen;

  // Screen point inside the rectangle (false when the map is degenerate).
  bool contains(Vec2 screenPoint) const;
};

class RectTransform : public Component {
 public:
  std::string_view typeName() const override { return "RectTransform"; }

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};
  Vec2 sizeDelta{100, 100};

  // ---- computed ----
  RectLayout layout() const;
  // The layout inside a parent whose layout is given.
  RectLayout layoutIn(const RectLayout& parent) const;
  // The rectangle in the object's own space (origin at the pivot).
  Rect rect() const { return layout().rect; }
  Vec2 size() const;
  // The parent's rectangle in the parent's own space.
  Rect parentRect() const;
  // The four corners in screen pixels: bottom-left, top-left, top-right,
  // bottom-right (of the unrotated rectangle).
  std::array<Vec2, 4> worldCorners() const;
  // The axis-aligned screen rectangle around the corners.
  Rect screenRect() const;
  bool contains(Vec2 screenPoint) const { return layout().contains(screenPoint); }
  Vec2 screenToLocal(Vec2 screenPoint) const;
  Vec2 localToScreen(Vec2 localPoint) const;

  // ---- setting ----
  // Anchors change; anchoredPosition and sizeDelta stay as they are.
  void setAnchors(Vec2 min, Vec2 max) { anchorMin = min; anchorMax = max; }
  void setAnchor(Vec2 point) { setAnchors(point, point); }
  // Sets sizeDelta so that the size is `size` with the current anchors and parent.
  void setSize(Vec2 size);
  void setWidth(float width);
  void setHeight(float height);
  // Edges relative to the anchor points: offsetMin is the bottom-left corner
  // from aMin, offsetMax the top-right corner from aMax.
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void setOffsets(Vec2 offsetMin, Vec2 offsetMax);
  // Anchors to the whole parent (0..1) with the given edge offsets.
  void stretch(Vec2 offsetMin = {}, Vec2 offsetMax = {});
  // Shorthands for the Transform's local z rotation (degrees) and x/y scale.
  float rotation() const;
  void setRotation(float degrees);
  Vec2 scale() const;
  void setScale(Vec2 scale);

  // The canvas the object belongs to (the nearest one at or above it), or null.
  Canvas* canvas() const;
};

// The layout of any object's own space (see above); objects without a
// RectTransform answer their parent's.
RectLayout layoutOf(const SceneObject& object);

}  // namespace engine
