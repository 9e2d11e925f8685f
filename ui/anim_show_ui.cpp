/*
 * Plays the entrance and exit of a UI element, by sliding it or by scaling it from zero. StartAnim
 * captures the rest place and scale, puts the element at its start and, after m_DelayAnim, calls
 * AnimShow, which tweens it to rest. AnimHide tweens back to the same start, so it relies on
 * values that an earlier StartAnim captured. m_Tween holds the one current tween, and m_Hidden
 * tells the next StartAnim not to capture the displaced element as its rest.
 */
#include "ui/anim_show_ui.h"

#include "app/settings/game_setting.h"
#include "engine/components/component_tweens.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"
#include "utils/call_func_delay.h"

namespace ink {

void AnimShowUI::start() { StartAnim(true); }

engine::Vec2 AnimShowUI::Place() const {
  if (const auto* rt = gameObject().getComponent<engine::RectTransform>()) return rt->anchoredPosition;
  const engine::Vec3 p = transform().localPosition();
  return {p.x, p.y};
}

void AnimShowUI::SetPlace(engine::Vec2 p) {
  if (auto* rt = gameObject().getComponent<engine::RectTransform>()) {
    rt->anchoredPosition = p;
    return;
  }
  transform().setLocalPosition({p.x, p.y, 0});
}

void AnimShowUI::SetUp() {
  const engine::Vec3 s = transform().localScale();
  m_FirstScale = {s.x, s.y};
  m_FirstPos = Place();
  engine::Vec2 size{};
  if (const auto* rt = gameObject().getComponent<engine::RectTransform>()) size = rt->size();
  m_DeltaMove = {0, 0};
  switch (m_AnimType) {
    // The delta points along the entrance, and the start is the rest place minus it. With a width
    // of 100, MoveLeft gives -120, so the element starts 120 to the right and travels left.
    case AnimType::MoveLeft: m_DeltaMove.x = -1.2f * size.x; break;
    case AnimType::MoveRight: m_DeltaMove.x = 1.2f * size.x; break;
    case AnimType::MoveUp: m_DeltaMove.y = 1.2f * size.y; break;
    case AnimType::MoveDown: m_DeltaMove.y = -1.2f * size.y; break;
    default: break;
  }
  PlaceAtStart();
}

void AnimShowUI::PlaceAtStart() {
  if (m_AnimType == AnimType::Scale) transform().setLocalScale({0, 0, 0});
  else SetPlace(m_FirstPos - m_DeltaMove);
}

void AnimShowUI::StartAnim(bool ignoreTimeScale) {
  if (world().time().timeScale <= 0 && !ignoreTimeScale) return;
  // With UI animation switched off the element is left exactly as it is, active or not. Without a
  // settings instance the animation plays.
  if (GameSetting* settings = GameSetting::getInstance(); settings && !settings->ANIM_UI) return;
  // A restart during a running entrance skips the capture, because the element may be between its
  // start and its rest.
  if (!IS_ANIM_RUNNING) {
    // After an exit the element sits at the start of its entrance: its
    // rest place and scale are the ones captured before.
    if (m_Hidden) PlaceAtStart();
    else SetUp();
  }
  m_Hidden = false;
  IS_ANIM_RUNNING = true;
  gameObject().setActive(true);
  // Needed for that restart, where neither SetUp nor PlaceAtStart has set the scale to zero.
  if (m_AnimType == AnimType::Scale) transform().setLocalScale({0, 0, 0});
  const engine::Handle<AnimShowUI> self = handle<AnimShowUI>();
  // The callback holds a handle instead of this, so it does nothing if the component is gone when
  // the delay ends.
  CallFuncDelay::CallFunc(m_DelayAnim, ignoreTimeScale, engine::Handle<engine::Trackable>(self), [self] {
    if (AnimShowUI* a = self.get()) a->AnimShow();
  });
}

engine::TweenHandle AnimShowUI::TweenPlace(engine::TweenService& tweens, engine::Vec2 to) {
  if (auto* rt = gameObject().getComponent<engine::RectTransform>())
    return engine::tweenAnchoredPosition(tweens, *rt, to, m_TimeAnim).ease(engine::Ease::OutBack).realTime();
  return engine::tweenLocalPosition(tweens, gameObject(), {to.x, to.y, 0}, m_TimeAnim)
      .ease(engine::Ease::OutBack)
      .realTime();
}

engine::TweenHandle AnimShowUI::TweenScale(engine::TweenService& tweens, engine::Vec3 to) {
  return engine::tweenScale(tweens, gameObject(), to, m_TimeAnim).ease(engine::Ease::OutBack).realTime();
}

void AnimShowUI::AnimShow() {
  engine::TweenService* tweens = world().service<engine::TweenService>();
  // Ends the earlier tween first, or two would drive the same place or scale.
  m_Tween.kill();
  if (m_AnimType == AnimType::Scale) {
    const engine::Vec3 to{m_FirstScale.x, m_FirstScale.y, 0};
    if (tweens) m_Tween = TweenScale(*tweens, to);
    else transform().setLocalScale(to);
    return;
  }
  if (m_AnimType != AnimType::None) {
    if (tweens) m_Tween = TweenPlace(*tweens, m_FirstPos);
    else SetPlace(m_FirstPos);
  }
  const engine::Handle<AnimShowUI> self = handle<AnimShowUI>();
  CallFuncDelay::CallFunc(m_TimeAnim, false, engine::Handle<engine::Trackable>(self), [self] {
    if (AnimShowUI* a = self.get()) a->IS_ANIM_RUNNING = false;
  });
}

void AnimShowUI::AnimHide() {
  engine::TweenService* tweens = world().service<engine::TweenService>();
  m_Tween.kill();
  // Type None does not move on exit, so its current place can still be captured as the rest place.
  m_Hidden = m_AnimType != AnimType::None;
  if (m_AnimType == AnimType::Scale) {
    if (tweens) m_Tween = TweenScale(*tweens, {0, 0, 0});
    else transform().setLocalScale({0, 0, 0});
  } else if (m_AnimType != AnimType::None) {
    const engine::Vec2 from = m_FirstPos - m_DeltaMove;
    if (tweens) m_Tween = TweenPlace(*tweens, from);
    else SetPlace(from);
  }
}

void RegisterAnimShowUI(engine::ComponentRegistry& registry) {
  registry.add<AnimShowUI>("AnimShowUI")
      .field("m_AnimType", &AnimShowUI::m_AnimType)
      .field("m_DelayAnim", &AnimShowUI::m_DelayAnim)
      .field("m_TimeAnim", &AnimShowUI::m_TimeAnim);
}

}  // namespace ink
