/*
 * Runs one hint point: it detects the stroke passing near and fades the point in and out as a
 * hint. Set-up collects the dot and the other renderers, whose own alphas become the baseline for
 * later fades. ShowHint() makes them visible at zero alpha and schedules StartPulse(), whose tween
 * changes only the dot; FollowDotAlpha() copies each step to the rest. The hit test uses only
 * IS_DRAW, the position and m_SqrRadius, so it works whether or not the hint is showing.
 */
#include "gameplay/hint_point_controller.h"

#include <cmath>
#include <string>

#include "engine/components/component_tweens.h"
#include "engine/components/sprite_renderer.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/tween/tween_service.h"
#include "gameplay/circle_collider_2d.h"
#include "gameplay/game_config.h"
#include "utils/call_func_delay.h"

namespace ink {

void HintPointController::awake() { Normalize(); }

void HintPointController::LoadComponents() {
  engine::SceneObject& self = gameObject();
  if (!m_Collider) m_Collider = self.getComponent<CircleCollider2D>();
  if (!m_SpriteRender) m_SpriteRender = self.getComponent<engine::SpriteRenderer>();

  // Everything else that draws in this point's own tree goes on and off
  // with the dot. Each renderer's alpha is noted once, before any reveal
  // has changed it.
  auto known = [this](const engine::Component* c) {
    // Normalize() may run more than once. Skipping known renderers avoids duplicates and keeps the
    // first alpha noted, not one a pulse has since scaled.
    for (const Decoration& d : m_Decorations) {
      if (d.sprite.get() == c || d.text.get() == c) return true;
    }
    return false;
  };
  const engine::SceneObject* ui = m_UI.get();
  const engine::SpriteRenderer* dot = m_SpriteRender.get();
  self.walk(true, [&](const engine::SceneObject& o) {
    // Descendants of m_UI are tested one by one because the walk carries on below it. They must
    // stay out of the list, or a reveal would enable their renderers.
    if (ui && (&o == ui || o.transform().isChildOf(ui->transform()))) return true;
    for (engine::SpriteRenderer* s : o.getComponents<engine::SpriteRenderer>()) {
      if (s != dot && !known(s)) m_Decorations.push_back({s, {}, s->color.a});
    }
    for (engine::TextMesh* t : o.getComponents<engine::TextMesh>()) {
      if (!known(t)) m_Decorations.push_back({{}, t, t->color.a});
    }
    return true;
  });
}

void HintPointController::Normalize() {
  LoadComponents();
  m_Radius = GameConfig::CF_HINT_RADIUS;
  if (CircleCollider2D* collider = m_Collider.get()) {
    const float scaleX = transform().localScale().x;
    // Divides by the object's scale so that the scaled collider matches the world radius: a radius
    // of 0.5 at x scale 2 gives 0.25. A scale near zero would blow up the division, so the radius
    // is then used as it is.
    collider->radius = std::fabs(scaleX) > 1e-6f ? m_Radius / scaleX : m_Radius;
  }
  m_SqrRadius = m_Radius * m_Radius;
  if (engine::TextMesh* label = m_LbHintNumber.get()) label->text = std::to_string(m_HintNumber);
  if (engine::SpriteRenderer* sprite = m_SpriteRender.get()) m_OriginColor = sprite->color;
}

void HintPointController::ResetData() { IS_DRAW = false; }

void HintPointController::SetHintNumber(int32_t number) {
  m_HintNumber = number;
  gameObject().setName(std::string(NAME_PREFIX) + std::to_string(number));
  if (engine::TextMesh* label = m_LbHintNumber.get()) label->text = std::to_string(number);
}

void HintPointController::StartLevel() {
  IS_DRAW = false;
  if (engine::SceneObject* ui = m_UI.get()) ui->setActive(false);
  HideHint();
}

void HintPointController::ShowHint() {
  // Ends a pulse from an earlier hint first, as it would go on writing the alpha that is reset to
  // 0 below.
  if (engine::TweenService* tweens = world().service<engine::TweenService>()) tweens->kill(PulseId());
  if (engine::SpriteRenderer* sprite = m_SpriteRender.get()) {
    sprite->setEnabled(true);
    sprite->color = m_OriginColor.withAlpha(0);
  }
  SetDecorationShown(true);
  FollowDotAlpha();
  // Staggers the points in drawing order: number 1 starts after 0.15 s, number 3 after 0.45 s.
  CallFuncDelay::CallFunc(static_cast<float>(m_HintNumber) * REVEAL_STEP, false,
                          engine::Handle<engine::Trackable>(this), [this] { StartPulse(); });
}

void HintPointController::StartPulse() {
  engine::SpriteRenderer* sprite = m_SpriteRender.get();
  if (!sprite) return;
  engine::TweenService* tweens = world().service<engine::TweenService>();
  // With no tween service the point is shown steadily at full alpha instead of staying at the 0
  // set by ShowHint().
  if (!tweens) {
    sprite->color.a = 1;
    FollowDotAlpha();
    return;
  }
  engine::SequenceBuilder pulse = tweens->sequence();
  pulse.append(engine::tweenAlpha(*tweens, *sprite, 1.0f, PULSE_HALF))
      .append(engine::tweenAlpha(*tweens, *sprite, PULSE_LOW_ALPHA, PULSE_HALF))
      .loops(engine::kInfiniteLoops, engine::LoopMode::Restart)
      .id(PulseId())
      .target(handle<HintPointController>())
      .onUpdate([this] { FollowDotAlpha(); });
}

void HintPointController::HideHint() {
  if (engine::SpriteRenderer* sprite = m_SpriteRender.get()) sprite->setEnabled(false);
  SetDecorationShown(false);
  if (engine::TweenService* tweens = world().service<engine::TweenService>()) tweens->kill(PulseId());
}

bool HintPointController::CheckDrawed(engine::Vec2 pos) {
  if (IS_DRAW) return true;
  const engine::Vec3 p = transform().position();
  const engine::Vec2 d{p.x - pos.x, p.y - pos.y};
  // Comparing squares avoids a square root, and z is ignored. With radius 0.5, a stroke point 0.3
  // away gives 0.09 <= 0.25 and hits; one 0.6 away gives 0.36 and misses.
  if (d.sqrMagnitude() <= m_SqrRadius) {
    IS_DRAW = true;
    return true;
  }
  return false;
}

engine::TweenId HintPointController::PulseId() const { return engine::TweenId::of(gameObject()); }

// Reads the colour only, so a hidden dot still reports its last alpha.
float HintPointController::CurrentAlpha() const {
  const engine::SpriteRenderer* sprite = m_SpriteRender.get();
  return sprite ? sprite->color.a : -1.0f;
}

void HintPointController::SetDecorationShown(bool shown) {
  for (const Decoration& d : m_Decorations) {
    if (engine::SpriteRenderer* s = d.sprite.get()) s->setEnabled(shown);
    if (engine::TextMesh* t = d.text.get()) t->setEnabled(shown);
  }
}

void HintPointController::FollowDotAlpha() {
  const engine::SpriteRenderer* sprite = m_SpriteRender.get();
  // Without a dot the factor is 1, so the decorations appear at their own alpha and don't pulse.
  const float dot = sprite ? sprite->color.a : 1.0f;
  for (const Decoration& d : m_Decorations) {
    // Scales the noted alpha, not the current one, which would shrink with each update. A glow
    // noted at 0.4 gets 0.1 when the dot is at 0.25.
    if (engine::SpriteRenderer* s = d.sprite.get()) s->color.a = d.alpha * dot;
    if (engine::TextMesh* t = d.text.get()) t->color.a = d.alpha * dot;
  }
}

}  // namespace ink
