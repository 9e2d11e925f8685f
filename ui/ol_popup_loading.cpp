/*
 * Keeps one busy indicator alive and switches it by its object's active flag, while the spinner
 * adds up an angle each frame. getInstance() and awake() write the same `instance` handle, so the
 * first box recorded there is the one later calls get.
 */
#include "ui/ol_popup_loading.h"

#include <cmath>

#include "engine/core/serialization.h"
#include "engine/core/world.h"

namespace ink {

OLPopupLoading* OLPopupLoading::getInstance() {
  if (OLPopupLoading* live = instance.get()) return live;
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  engine::SceneObject* made = world->instantiate(PREFAB_PATH);
  OLPopupLoading* loading = made ? made->getComponent<OLPopupLoading>() : nullptr;
  if (!loading) {
    // A template without the component would otherwise leave a stray object behind at each call.
    if (made) world->destroy(*made);
    return nullptr;
  }
  made->setName("OLPopupLoading");
  instance = engine::Handle<OLPopupLoading>(loading);
  made->setActive(false);
  return loading;
}

void OLPopupLoading::awake() {
  if (OLPopupLoading* live = instance.get(); live && live != this) {
    world().destroy(gameObject());
    return;
  }
  instance = engine::Handle<OLPopupLoading>(this);
  world().dontDestroyOnLoad(gameObject());
  gameObject().setName("OLPopupLoading");
}

void OLPopupLoading::Show() { gameObject().setActive(true); }

void OLPopupLoading::Hide() { gameObject().setActive(false); }

bool OLPopupLoading::IsShowing() const { return gameObject().activeInHierarchy(); }

void Spinner::update() {
  const double dt = world().time().unscaledDeltaTime;
  const double turns = static_cast<double>(turnsPerSecond);
  // Wrapped so the angle stays small and precise: 270 plus half a turn is 450, stored as 90.
  m_Angle = static_cast<float>(std::fmod(static_cast<double>(m_Angle) + dt * 360.0 * turns, 360.0));
  float shown = m_Angle;
  if (steps > 0) {
    const float tick = 360.0f / static_cast<float>(steps);
    // With 12 steps a tick is 30 degrees, so 95 shows as 90. m_Angle keeps the 95; rounding it
    // would swallow small frame steps.
    shown = std::floor(m_Angle / tick) * tick;
  }
  transform().setLocalRotation(engine::Quat::aroundZ(-shown));
}

void RegisterLoading(engine::ComponentRegistry& registry) {
  registry.add<OLPopupLoading>("OLPopupLoading");
  registry.add<Spinner>("Spinner").field("turnsPerSecond", &Spinner::turnsPerSecond).field("steps", &Spinner::steps);
}

}  // namespace ink
