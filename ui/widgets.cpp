/*
 * Implements small behaviours that sit on a scene object and drive its button, texture or
 * transform. ButtonToggle and TweenButton bind listeners to the Button beside them in awake() and
 * take them off in onDestroy(), while BackButton and ScrollingBG poll every frame and
 * RotateToTarget works in the physics step. Other objects are held through handles that are tested
 * at each use, so a missing or destroyed one makes the step do nothing. RegisterWidgets must have
 * run before a document that holds these types is loaded.
 */
#include "ui/widgets.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/console.h"
#include "engine/components/component_tweens.h"
#include "engine/components/sprite_renderer.h"
#include "engine/core/resources.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/render/texture_cache.h"
#include "engine/ui/button.h"
#include "utils/my_utils.h"

namespace ink {

// ---- ButtonToggle ------------------------------------------------------------------

void ButtonToggle::awake() {
  m_Button = gameObject().getComponent<engine::Button>();
  if (engine::Button* b = m_Button.get()) {
    // The listener captures a handle, not `this`, so a click that arrives after the toggle is gone
    // finds an empty handle and does nothing.
    const engine::Handle<ButtonToggle> self = handle<ButtonToggle>();
    m_Listener = b->onClick.add([self] {
      if (ButtonToggle* t = self.get()) t->Toggle();
    });
  }
  // Brings both images in line with the serialised _isOn at start-up, even when there is no
  // Button, and without invoking Callback.
  SetValue(_isOn);
}

void ButtonToggle::onDestroy() {
  // The Button may be destroyed before this component, so its handle is tested again; a listener
  // id of 0 means nothing was bound.
  if (engine::Button* b = m_Button.get(); b && m_Listener) b->onClick.remove(m_Listener);
  m_Listener = 0;
}

void ButtonToggle::SetValue(bool on) {
  _isOn = on;
  if (engine::SceneObject* o = imgOn.get()) o->setActive(on);
  if (engine::SceneObject* o = imgOff.get()) o->setActive(!on);
}

void ButtonToggle::Toggle() {
  SetValue(!_isOn);
  // Calls a copy, so the handler may replace or clear Callback, or destroy this toggle, without
  // destroying the function that is still running.
  if (std::function<void(bool)> callback = Callback) callback(_isOn);
}

// ---- TweenButton ------------------------------------------------------------------

void TweenButton::awake() {
  // The fallback must come before the early return below, so tweenObject is set even on an object
  // without a Button.
  if (tweenObject.empty()) tweenObject = engine::Handle<engine::SceneObject>(&gameObject());
  m_Button = gameObject().getComponent<engine::Button>();
  engine::Button* b = m_Button.get();
  if (!b) return;
  const engine::Handle<TweenButton> self = handle<TweenButton>();
  m_Down = b->onPointerDown.add([self](const engine::PointerEvent&) {
    if (TweenButton* t = self.get()) t->Press(0.9f);
  });
  m_Up = b->onPointerUp.add([self](const engine::PointerEvent&) {
    if (TweenButton* t = self.get()) t->Press(1.0f);
  });
}

void TweenButton::onDestroy() {
  if (engine::Button* b = m_Button.get()) {
    if (m_Down) b->onPointerDown.remove(m_Down);
    if (m_Up) b->onPointerUp.remove(m_Up);
  }
  m_Down = m_Up = 0;
}

// Scales the target uniformly to an absolute value, not relative to its present scale: 0.9 on
// press, 1 on release.
void TweenButton::Press(float scale) {
  engine::SceneObject* target = tweenObject.get();
  if (!target) return;
  // A quick tap releases while the shrink is still running; ending that tween first keeps two
  // tweens from writing the same scale.
  m_Tween.kill();
  const engine::Vec3 to{scale, scale, scale};
  if (engine::TweenService* tweens = world().service<engine::TweenService>()) {
    m_Tween = engine::tweenScale(*tweens, *target, to, duration).realTime();
  } else {
    // Without a tween service the scale jumps straight to its end value, so the button still
    // responds.
    target->transform().setLocalScale(to);
  }
}

// ---- BackButton -----------------------------------------------------------------------

void BackButton::update() {
  if (!world().input().backPressed() || !gameObject().activeInHierarchy()) return;
  // Looked up at each press and not cached, so a Button added or replaced later is still found.
  if (engine::Button* b = gameObject().getComponent<engine::Button>()) b->click();
}

// ---- ScrollingBG ------------------------------------------------------------------------

void ScrollingBG::awake() {
  m_Mat = gameObject().getComponent<engine::ScrollingQuad>();
  // Applied once on waking; a later change to m_Order has no effect on the renderer.
  if (engine::ScrollingQuad* r = m_MeshRender.get()) r->orderInLayer = m_Order;
}

void ScrollingBG::update() {
  // Holds the velocity, not the accumulated offset, and is refreshed each frame so edits to the
  // fields act at once. With m_VelocityX 0.5 and a 0.02 s frame, textureOffset.x grows by 0.01.
  m_Offset = {m_VelocityX, m_VelocityY};
  if (engine::ScrollingQuad* q = m_Mat.get()) {
    const float dt = static_cast<float>(world().time().deltaTime);
    q->textureOffset += m_Offset * dt;
  }
}

// ---- RotateToTarget ------------------------------------------------------------------

namespace {

// `current` turned toward `target` by at most maxRadians, keeping its length.
engine::Vec3 RotateTowards(engine::Vec3 current, engine::Vec3 target, float maxRadians) {
  const float lc = current.magnitude(), lt = target.magnitude();
  // A vector of almost no length has no direction, and dividing by its length would blow up, so
  // `current` is returned as it is.
  if (lc < 1e-6f || lt < 1e-6f) return current;
  const engine::Vec3 a = current / lc, b = target / lt;
  // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
  const float cosAngle = std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0f, 1.0f);
  const float angle = std::acos(cosAngle);
  if (angle <= maxRadians) return b * lc;
  engine::Vec3 axis{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  if (axis.magnitude() < 1e-6f) {
    // Opposite directions: any axis at right angles to a will do.
    axis = std::abs(a.z) < 0.9f ? engine::Vec3{-a.y, a.x, 0} : engine::Vec3{0, -a.z, a.y};
  }
  axis = axis / axis.magnitude();
  // perp is the unit vector at right angles to a, on the side of b, so a and perp span the plane
  // of the turn. From (0,0,1) toward (3,0,0) by 1 radian: axis is (0,1,0), perp is (1,0,0), and
  // the result is about (0.84, 0, 0.54).
  const engine::Vec3 perp{axis.y * a.z - axis.z * a.y, axis.z * a.x - axis.x * a.z, axis.x * a.y - axis.y * a.x};
  return (a * std::cos(maxRadians) + perp * std::sin(maxRadians)) * lc;
}

}  // namespace

void RotateToTarget::start() {
  m_SpriteRender = gameObject().getComponent<engine::SpriteRenderer>();
  m_OriginScale = transform().localScale().x;
}

void RotateToTarget::fixedUpdate() {
  engine::SceneObject* target = m_Target.get();
  if (!target) return;
  const engine::Vec3 from = transform().position();
  const engine::Vec3 to = target->transform().position();
  const engine::Vec3 forward = transform().transformDirection({0, 0, 1});
  const engine::Vec3 d = RotateTowards(forward, to - from, 1.0f);
  // The unsigned angle from +x cannot tell up from down, so the sign of d.y picks the direction: a
  // target straight below gives a quarter turn clockwise.
  const float angle = MyUtils::UnsignedAngle({1, 0}, {d.x, d.y});
  transform().setRotation(engine::Quat::aroundZ(d.y > 0 ? angle : -angle));

  engine::SpriteRenderer* sprite = m_SpriteRender.get();
  engine::TextureCache* textures = world().service<engine::TextureCache>();
  // The rotation above is already applied; without a sprite, path or texture cache only the
  // stretch is skipped.
  if (!sprite || sprite->sprite.path.empty() || !textures) return;
  auto file = world().resources().resolve(sprite->sprite.path, {".png"});
  engine::TextureHandle tex = textures->load(file ? file->string() : sprite->sprite.path);
  const engine::Texture* t = tex.get();
  if (!t) return;
  const engine::Rect region = engine::imageRegion(sprite->sprite, *t);
  // Once per sprite size rather than 50 times a second.
  if (region.width != m_LoggedSize.x || region.height != m_LoggedSize.y) {
    m_LoggedSize = {region.width, region.height};
    engine::console::info("Size: " + std::to_string(static_cast<int>(region.width)) + " y:" +
                          std::to_string(static_cast<int>(region.height)));
  }
  // The lower bound on pixelsPerUnit prevents division by zero. A region 200 pixels wide at 100
  // pixels per unit is 2 units wide, so a target 5 units away gives an x scale of 2.5.
  const float worldWidth = region.width / std::max(sprite->sprite.pixelsPerUnit, 1e-6f);
  if (worldWidth <= 0) return;
  transform().setLocalScale({engine::Vec3::distance(from, to) / worldWidth, 1, 1});
}

void RegisterWidgets(engine::ComponentRegistry& registry) {
  registry.add<ButtonToggle>("ButtonToggle")
      .field("imgOn", &ButtonToggle::imgOn)
      .field("imgOff", &ButtonToggle::imgOff)
      .field("_isOn", &ButtonToggle::_isOn);
  registry.add<TweenButton>("TweenButton")
      .field("duration", &TweenButton::duration)
      .field("tweenObject", &TweenButton::tweenObject);
  registry.add<BackButton>("BackButton");
  registry.add<ScrollingBG>("ScrollingBG")
      .field("m_VelocityX", &ScrollingBG::m_VelocityX)
      .field("m_VelocityY", &ScrollingBG::m_VelocityY)
      .field("m_Order", &ScrollingBG::m_Order)
      .field("m_MeshRender", &ScrollingBG::m_MeshRender);
  registry.add<RotateToTarget>("RotateToTarget").field("m_Target", &RotateToTarget::m_Target);
}

}  // namespace ink
