#pragma once
// Graphic: the base of everything a canvas draws (Image, Text,
// SkeletonGraphic).
//
// A graphic draws inside its object's rectangle with `color` times its
// tint. `color` is the saved, tweenable colour (alpha included); the tint
// is a run-time multiplier that buttons and toggles set for their pressed
// and disabled looks, so tweening a colour and pressing a button never
// fight.
//
// Only what the player can interact with claims a touch. A graphic with
// `raycastTarget` set receives touches, and the event system gives every
// touch that begins over one to the UI (see event_system.h), so it never
// reaches the world below (a stroke, say). The flag is off by default:
// labels, pictures and decorative panels let touches through. A button's or
// toggle's target graphic turns it on by itself (Selectable); a panel meant
// to block what lies under it (a popup's veil, a busy indicator) sets it
// in its template.
//
// draw() is called by the canvas in the render hook; it must not change the
// scene.

#include <string_view>

#include "engine/base/math.h"
#include "engine/core/component.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Canvas;
struct CanvasDrawContext;

class Graphic : public Component {
 public:
  std::string_view typeName() const override { return "Graphic"; }

  Color color = Color::white();
  bool raycastTarget = false;

  float alpha() const { return color.a; }
  void setAlpha(float a) { color.a = a; }
  Color tint() const { return tint_; }
  void setTint(Color tint) { tint_ = tint; }
  // What is drawn: color * tint.
  Color drawColor() const { return color * tint_; }

  // The object's RectTransform (added when missing).
  RectTransform& rectTransform();
  Canvas* canvas() const;

  virtual void draw(CanvasDrawContext& context, const RectLayout& layout) = 0;
  // Whether a screen point hits this graphic laid out at `layout` (default:
  // inside the rectangle).
  virtual bool hitTest(Vec2 screenPoint, const RectLayout& layout) const { return layout.contains(screenPoint); }

 protected:
  void awake() override;

 private:
  Color tint_ = Color::white();
};

}  // namespace engine
