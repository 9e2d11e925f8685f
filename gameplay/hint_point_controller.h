#pragma once
// HintPointController: one hidden, numbered target of a level's stroke
// (template "Prefabs/LevelDesign/hint_point"). The stroke must pass within
// m_Radius of every hint point; the number is the point's place in the
// drawing order.
//
// Lifecycle:
//   awake()          Normalize(): the hit radius is copied ONCE from
//                    GameConfig::CF_HINT_RADIUS here, so a hint point keeps
//                    the radius that was current when it was created.
//   SetHintNumber(k) names the object "hint_point_<k>" and shows k.
//   StartLevel()     untouched, decoration (m_UI) hidden, hint hidden.
//   CheckDrawed(p)   for every point the stroke adds; IS_DRAW is sticky
//                    until SetIsDrawed(false) / ResetData / StartLevel.
//   ShowHint()       reveals the point: after m_HintNumber * 0.15 s of game
//                    time it pulses for ever (alpha 0 -> 1 in 0.5 s, -> 0.25
//                    in 0.5 s, from the start again). The pulse's tween id
//                    is this scene object's identity,
//                    engine::TweenId::of(gameObject()).
//   HideHint()       disables the renderers and kills that id's tweens. A
//                    reveal still waiting for its delay is not cancelled:
//                    its pulse then runs on the hidden renderers.
//
// What shows the point: m_SpriteRender (the dot), and with it every other
// sprite and world text of the hint point's own tree outside m_UI — the
// template's glow, halo ring and number label. They are all disabled until
// a hint; on a reveal they are enabled together and their alpha follows the
// dot's pulse (each at its own colour's alpha times the dot's).
//
// Units: positions and radii in world units, times in seconds. Main thread
// only.

#include <string_view>
#include <vector>

#include "engine/base/handle.h"
#include "engine/base/math.h"
#include "engine/core/component.h"
#include "engine/tween/tween_id.h"

namespace engine {
class SpriteRenderer;
class TextMesh;
}  // namespace engine

namespace ink {

class CircleCollider2D;

class HintPointController : public engine::Component {
 public:
  std::string_view typeName() const override { return "HintPointController"; }

  static constexpr std::string_view NAME_PREFIX = "hint_point_";
  static constexpr float REVEAL_STEP = 0.15f;     // seconds between successive points' reveals
  static constexpr float PULSE_HALF = 0.5f;       // seconds of each half of the pulse
  static constexpr float PULSE_LOW_ALPHA = 0.25f;

  // 1-based place in the drawing order.
  int32_t m_HintNumber = 0;
  // A stroke point has come within the radius during the current stroke.
  bool IS_DRAW = false;
  // Hit radius in world units, and its square.
  float m_Radius = 0.5f;
  float m_SqrRadius = 0.25f;
  // The dot's colour as it was when the point was set up.
  engine::Color m_OriginColor = engine::Color::white();
  engine::Handle<CircleCollider2D> m_Collider;
  engine::Handle<engine::SpriteRenderer> m_SpriteRender;
  // Optional extra decoration: hidden at level start and never shown again.
  engine::Handle<engine::SceneObject> m_UI;
  // Optional label showing the number.
  engine::Handle<engine::TextMesh> m_LbHintNumber;

  // Set-up (when created, and from the authoring step): components, the
  // radius from GameConfig::CF_HINT_RADIUS (the collider's radius is
  // m_Radius / the object's own x scale), the label, m_OriginColor.
  void Normalize();
  // Takes the collider and the sprite renderer from this object when they
  // are not set, and notes the decoration renderers.
  void LoadComponents();
  // Untouched.
  void ResetData();
  // Stores n, names the object "hint_point_<n>", shows n in the label.
  void SetHintNumber(int32_t number);
  void StartLevel();
  void ShowHint();
  void HideHint();
  // True when this point is (now or already) touched by a stroke point at
  // `pos`: squared distance to the point's world position (x, y) at most
  // m_SqrRadius.
  bool CheckDrawed(engine::Vec2 pos);
  void SetIsDrawed(bool isDraw) { IS_DRAW = isDraw; }

  // The id of this point's pulse tweens.
  engine::TweenId PulseId() const;
  // The dot's current alpha, or -1 without a dot (tools and tests).
  float CurrentAlpha() const;

 protected:
  void awake() override;

 private:
  struct Decoration {
    engine::Handle<engine::SpriteRenderer> sprite;
    engine::Handle<engine::TextMesh> text;
    float alpha = 1;  // the renderer's own alpha, scaled by the dot's
  };
  void StartPulse();
  void SetDecorationShown(bool shown);
  void FollowDotAlpha();

  std::vector<Decoration> m_Decorations;
};

}  // namespace ink
