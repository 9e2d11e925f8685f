#pragma once
// Small widgets designers attach to UI elements and sprites:
//
// ButtonToggle   an on/off button with two images: SetValue(on) shows imgOn
//                or imgOff (no callback); Toggle() flips it and calls
//                Callback(new state). The Button on its object calls
//                Toggle() when clicked (bound when the component wakes).
// TweenButton    shrinks `tweenObject` (its own object when unset) to 0.9
//                while the button on its object is held, back to 1 when
//                let go, in `duration` seconds of unscaled real time.
// BackButton     every frame in which the device's back key (escape on a
//                desktop) went down, clicks the button on its object if the
//                object is active and the button interactable. Every active
//                BackButton reacts to one press.
// ScrollingBG    scrolls the texture of the ScrollingQuad on its object
//                (`m_Mat`, taken when it wakes) by (m_VelocityX,
//                m_VelocityY) texture repeats per second of game time, and
//                gives `m_MeshRender` (when set) the sorting order m_Order.
// RotateToTarget turns its sprite towards `m_Target` every physics step and
//                stretches it along x to reach it (the sprite's width in
//                world units spans the distance); it writes the sprite's
//                pixel size ("Size: W y:H") to the engine console when it
//                first measures it and whenever it changes.

#include <functional>
#include <string_view>

#include "engine/base/handle.h"
#include "engine/base/math.h"
#include "engine/core/component.h"
#include "engine/tween/tween_service.h"

namespace engine {
class Button;
class ComponentRegistry;
class ScrollingQuad;
class SceneObject;
class SpriteRenderer;
}  // namespace engine

namespace ink {

class ButtonToggle : public engine::Component {
 public:
  std::string_view typeName() const override { return "ButtonToggle"; }

  engine::Handle<engine::SceneObject> imgOn;
  engine::Handle<engine::SceneObject> imgOff;
  bool _isOn = false;
  std::function<void(bool)> Callback;

  void SetValue(bool isOn);
  bool isOn() const { return _isOn; }
  void Toggle();

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  engine::Handle<engine::Button> m_Button;
  int m_Listener = 0;
};

class TweenButton : public engine::Component {
 public:
  std::string_view typeName() const override { return "TweenButton"; }

  float duration = 0.1f;
  engine::Handle<engine::SceneObject> tweenObject;

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  void Press(float scale);
  engine::Handle<engine::Button> m_Button;
  int m_Down = 0, m_Up = 0;
  engine::TweenHandle m_Tween;
};

class BackButton : public engine::Component {
 public:
  std::string_view typeName() const override { return "BackButton"; }

 protected:
  void update() override;
};

class ScrollingBG : public engine::Component {
 public:
  std::string_view typeName() const override { return "ScrollingBG"; }

  float m_VelocityX = 0;
  float m_VelocityY = 0;
  int32_t m_Order = 0;
  engine::Handle<engine::ScrollingQuad> m_MeshRender;
  engine::Handle<engine::ScrollingQuad> m_Mat;
  engine::Vec2 m_Offset{};

 protected:
  void awake() override;
  void update() override;
};

class RotateToTarget : public engine::Component {
 public:
  std::string_view typeName() const override { return "RotateToTarget"; }

  engine::Handle<engine::SceneObject> m_Target;
  engine::Handle<engine::SpriteRenderer> m_SpriteRender;
  float m_OriginScale = 1;

 protected:
  void start() override;
  void fixedUpdate() override;

 private:
  engine::Vec2 m_LoggedSize{-1, -1};
};

void RegisterWidgets(engine::ComponentRegistry& registry);

}  // namespace ink
