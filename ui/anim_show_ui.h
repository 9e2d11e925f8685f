#pragma once
// AnimShowUI: an entrance for a UI element or a sprite, played when the
// component starts: a pop-in by scale, or a slide in from one side, with
// the matching exit (AnimHide). Designers put it on elements in scenes and
// templates.
//
// Entrance (StartAnim): nothing happens when the settings switch ANIM_UI
// is off (the element simply stays at its designed place and scale), nor,
// unless ignoreTimeScale, while the game's time scale is 0. Otherwise the
// element's rest scale and place are captured (once per run: a Scale
// entrance keeps IS_ANIM_RUNNING set, so a replay never captures the
// zero scale of a running pop), it is put at the start of the entrance
// (scale 0, or 1.2 element sizes away: MoveLeft enters from the right,
// MoveRight from the left, MoveUp from below, MoveDown from above) and,
// after m_DelayAnim seconds (real time when ignoreTimeScale, game time
// otherwise), AnimShow() tweens it back in m_TimeAnim. A slide clears
// IS_ANIM_RUNNING m_TimeAnim seconds of game time after it starts.
// AnimHide() tweens it back to the start of the entrance (the element
// stays active); a later StartAnim brings it back to the place and scale
// captured before the exit (not to where the exit left it). Every tween eases out with a slight overshoot (back
// ease-out) on unscaled real time.
//
// "Place" is the anchored position for a UI element (RectTransform) and the
// local position for any other object; the slide distance is 1.2 times
// the element's rectangle (0 for objects without one).

#include <string_view>

#include "engine/base/handle.h"
#include "engine/base/math.h"
#include "engine/core/component.h"
#include "engine/tween/tween_service.h"

namespace engine {
class ComponentRegistry;
}

namespace ink {

class AnimShowUI : public engine::Component {
 public:
  std::string_view typeName() const override { return "AnimShowUI"; }

  enum class AnimType { None = -1, Scale = 0, MoveLeft = 1, MoveRight = 2, MoveUp = 3, MoveDown = 4 };

  AnimType m_AnimType = AnimType::Scale;
  engine::Vec2 m_FirstScale{1, 1};
  engine::Vec2 m_FirstPos{};
  engine::Vec2 m_DeltaMove{};
  float m_DelayAnim = 0;
  float m_TimeAnim = 0.35f;
  bool IS_ANIM_RUNNING = false;

  void StartAnim(bool ignoreTimeScale);
  void AnimShow();
  void AnimHide();

 protected:
  void start() override;

 private:
  void SetUp();
  void PlaceAtStart();
  engine::Vec2 Place() const;
  void SetPlace(engine::Vec2 p);
  engine::TweenHandle TweenPlace(engine::TweenService& tweens, engine::Vec2 to);
  engine::TweenHandle TweenScale(engine::TweenService& tweens, engine::Vec3 to);

  engine::TweenHandle m_Tween;
  bool m_Hidden = false;  // AnimHide ran: the element waits at the start of its entrance
};

void RegisterAnimShowUI(engine::ComponentRegistry& registry);

}  // namespace ink
