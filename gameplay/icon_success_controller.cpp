/*
 * Pops a scene object into view by scaling it past its resting size and back, measured against a
 * size noted once in awake(), so a pop that interrupts another still ends at the right scale.
 */
#include "gameplay/icon_success_controller.h"

#include "engine/components/component_tweens.h"
#include "engine/components/sprite_renderer.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/tween/tween_service.h"

namespace ink {

namespace {
engine::Vec3 uniform(float s) { return {s, s, s}; }
}  // namespace

void IconSuccessController::awake() {
  // Only x is kept, and uniform() later writes it to all three axes, so a show makes the scale
  // even.
  m_FirstScale = transform().localScale().x;
  if (!m_SpriteRender) m_SpriteRender = gameObject().getComponent<engine::SpriteRenderer>();
}

void IconSuccessController::DoAnimShow() {
  engine::SceneObject& icon = gameObject();
  icon.setActive(true);
  icon.transform().setLocalScale(uniform(m_FirstScale * START_FACTOR));
  engine::TweenService* tweens = world().service<engine::TweenService>();
  if (!tweens) {
    // Without a tween service the icon still appears, at its resting size.
    icon.transform().setLocalScale(uniform(m_FirstScale));
    return;
  }
  const engine::TweenId id = engine::TweenId::of(icon);
  tweens->kill(id);
  tweens->sequence()
      .append(engine::tweenScale(*tweens, icon, uniform(m_FirstScale * PEAK_FACTOR), GROW_SECONDS))
      .append(engine::tweenScale(*tweens, icon, uniform(m_FirstScale), SETTLE_SECONDS))
      .id(id)
      .target(&icon);
}

void IconSuccessController::Hide() { gameObject().setActive(false); }

}  // namespace ink
