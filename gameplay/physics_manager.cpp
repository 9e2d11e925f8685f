/*
 * Finds or creates the one mask holder and registers it in `instance`, which the lookup and the
 * component's own wake-up both write.
 */
#include "gameplay/physics_manager.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "gameplay/game_layers.h"
#include "gameplay/game_tag.h"

namespace ink {

PhysicsManager* PhysicsManager::getInstance() {
  if (PhysicsManager* p = instance.get()) return p;
  engine::World* w = engine::World::current();
  if (!w) return nullptr;
  if (PhysicsManager* found = w->findObjectOfType<PhysicsManager>(true)) {
    instance = found;
    return found;
  }
  engine::SceneObject& o = w->createObject("PhysicsManager");
  PhysicsManager& created = o.addComponent<PhysicsManager>();
  instance = &created;
  return &created;
}

void PhysicsManager::InitLayers() { m_LayerDrawSegment = GameLayers::GetMask(GameTag::DrawSegment); }

void PhysicsManager::awake() {
  gameObject().setName("PhysicsManager");
  InitLayers();
  // Waking while already registered is no duplicate. The early return keeps a real duplicate from
  // replacing `instance` or being moved to the persistent scene.
  if (PhysicsManager* current = instance.get(); current && current != this) {
    world().destroy(gameObject());
    return;
  }
  instance = this;
  world().dontDestroyOnLoad(gameObject());
}

}  // namespace ink
