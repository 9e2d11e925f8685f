#pragma once
// Canvas: a screen-space overlay that draws the UI objects below it.
//
// A root canvas (one with no canvas above it) covers the screen
// (Device::screenWidth/Height, pixels): its rectangle is the screen size
// divided by the scale factor, in canvas units, origin bottom-left. The
// scale factor comes from a CanvasScaler on the same object, else 1.
//
// Drawing (submit, in the World's render hook): the canvas walks its
// subtree depth-first in sibling order, parents before children, skipping
// inactive objects; every enabled Graphic of each object draws, in component
// order. A disabled graphic hides only itself, not its children. A canvas
// below another canvas (a nested canvas) is laid out by its RectTransform
// like any object but draws its own subtree under its own sort order; the
// outer canvas skips it.
//
// Every draw item of a canvas has the key {kCanvasSortLayer, sortOrder()},
// so in one DrawList canvases stack by sort order (ties: submission order)
// above every world drawable of a lower layer, and inside a canvas the
// hierarchy order decides.
//
// Canvas groups and masks (canvas_group.h): the walk carries the product
// of the CanvasGroup alphas above each object into CanvasDrawContext::alpha,
// skips raycast targets under a group that does not block raycasts, and
// clips the descendants of a RectMask2D to its screen rectangle (drawing
// and touches alike). A nested canvas starts from the group alpha and
// raycast setting of the objects above it.
//
// Textures and text: submit(list) draws with the World's services
// TextureCache and TextRenderer, or those of the Renderer service when
// those are not set; without them images with sprites and texts draw
// nothing (one warning per canvas). The first canvas to wake makes the World's EventSystem.

#include <string_view>

#include "engine/base/math.h"
#include "engine/components/renderable.h"
#include "engine/render/render_types.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class DrawList;
class Graphic;
class Resources;
class TextRenderer;
class TextureCache;

// Draw-list layer of canvases: above any world sorting layer in practice.
inline constexpr int kCanvasSortLayer = 1 << 20;

// What a graphic draws with.
struct CanvasDrawContext {
  DrawList& list;
  DrawKey key;
  TextureCache* textures;  // null: nothing textured can draw
  TextRenderer* text;      // null: texts draw nothing
  Resources& resources;
  float alpha = 1;         // the canvas groups' alpha at the graphic: multiply it in
  float scale = 1;         // screen pixels per canvas unit of the root canvas
};

// What the canvas walk knows at an object (see above).
struct CanvasNodeState {
  float alpha = 1;
  bool blocksRaycasts = true;
  bool clipped = false;
  Rect clip{};  // screen pixels, when clipped
};

// Reference resolution and how to match it.
class CanvasScaler : public Component {
 public:
  std::string_view typeName() const override { return "CanvasScaler"; }

  Vec2 referenceResolution{640, 1136};
  // 0 matches the width, 1 the height; in between blends the two scales
  // logarithmically.
  float matchWidthOrHeight = 0;

  float scaleFactor(Vec2 screenSize) const { return scaleFor(screenSize, referenceResolution, matchWidthOrHeight); }
  // 2 ^ lerp(log2(screen.x / ref.x), log2(screen.y / ref.y), match); 1 for
  // a degenerate reference or screen.
  static float scaleFor(Vec2 screenSize, Vec2 referenceResolution, float match);
};

class Canvas : public CanvasLayer {
 public:
  std::string_view typeName() const override { return "Canvas"; }

  int sortingOrder = 0;

  int sortOrder() const override { return sortingOrder; }
  void submit(DrawList& list) override;
  // Draws with the given texture cache and text renderer (either may be null).
  void submit(DrawList& list, TextureCache* textures, TextRenderer* text);

  // No canvas above this one.
  bool isRootCanvas() const;
  // The root canvas this one is in (itself when it is a root).
  Canvas& rootCanvas() const;
  // Screen pixels per canvas unit (the root canvas's).
  float scaleFactor() const;
  // The screen size in pixels, from the device.
  Vec2 screenSize() const;
  // The canvas rectangle's size in canvas units.
  Vec2 size() const;
  // The layout of a root canvas's own space (screen driven).
  RectLayout rootLayout() const;

  // The topmost raycast target of this canvas (not of nested canvases) under
  // a screen point: enabled, raycastTarget, on an active object, containing
  // the point; the last one drawn wins. Null when none.
  Graphic* raycast(Vec2 screenPoint) const;

  // Visits the objects this canvas draws with their layouts, in draw order.
  // visit(SceneObject&, const RectLayout&, const CanvasNodeState&).
  template <class F>
  void forEachDrawn(F&& visit) const;

 protected:
  void awake() override;

 private:
  template <class F>
  void visitNode(SceneObject& object, const RectLayout& layout, CanvasNodeState state, F& visit) const;
  // The state the walk starts from (a nested canvas inherits its ancestors' groups).
  CanvasNodeState topState() const;
  // The state at an object, from the state above it.
  static CanvasNodeState stateAt(const SceneObject& object, CanvasNodeState above);
  // The state the object's children start from.
  static CanvasNodeState childState(const SceneObject& object, const RectLayout& layout, CanvasNodeState own);

  bool warnedNoServices_ = false;
};

}  // namespace engine

#include "engine/core/scene_object.h"

namespace engine {

template <class F>
void Canvas::forEachDrawn(F&& visit) const {
  SceneObject& self = gameObject();
  if (!self.activeInHierarchy()) return;
  RectLayout top = isRootCanvas() ? rootLayout() : layoutOf(self);
  visitNode(self, top, topState(), visit);
}

template <class F>
void Canvas::visitNode(SceneObject& object, const RectLayout& layout, CanvasNodeState state, F& visit) const {
  const CanvasNodeState own = stateAt(object, state);
  visit(object, layout, own);
  const Transform& t = object.transform();
  if (t.childCount() == 0) return;
  const CanvasNodeState below = childState(object, layout, own);
  for (size_t i = 0; i < t.childCount(); ++i) {
    SceneObject& child = t.child(i)->gameObject();
    if (child.destroyed() || !child.activeInHierarchy()) continue;
    if (child.getComponent<Canvas>()) continue;  // draws itself
    if (const RectTransform* rt = child.getComponent<RectTransform>()) {
      visitNode(child, rt->layoutIn(layout), below, visit);
    } else {
      visitNode(child, layout, below, visit);
    }
  }
}

}  // namespace engine
