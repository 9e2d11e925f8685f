#pragma once
// Pooling: idle scene objects kept for reuse, grouped by pool name.
//
//   SceneObject* fx = Pooling::Instance()->SpawnObject("SoundObject", true, position);
//   Pooling::Instance()->ReturnObject("SoundObject", fx, clipLength);  // back after that many real seconds
//
// The state lives in the scene hierarchy: the pool object "Pooling" (in the
// persistent scene) has one child container per pool name, an empty object
// named exactly like the pool; the idle objects of a pool are inactive
// children of its container, each named like the pool. Objects in use are
// detached: they sit at the root of the current scene (and go with it when
// it unloads) unless their user re-parents them; the pool does not track
// them. To move one there the pool passes it through "Pooling (scene
// anchor)", an empty, active root object of the current scene, made once
// per scene and reused.
//
// Spawning takes the container's first child; when the container is empty
// it instantiates the pool's template: the one registered for that pool
// name through RegisterPool, else the asset template at "Prefabs/" + name.
// A name without a template spawns nothing (logged to the engine console).
// Nothing is reset between uses but the name, the parent, the active flag
// and (the positioned form) the position.
//
// Returning: ReturnObject(name, obj, delay) gives obj back at once when
// delay <= 0, otherwise after `delay` seconds of real time (the time scale
// has no effect). A delayed return finds a destroyed object and does
// nothing; it also does nothing when the object was spawned again in the
// meantime (it is in use by someone else by then). Returning an idle object
// again only re-parents it and keeps it inactive. Pending returns belong to
// the pool component and survive scene loads.
//
// Pre-allocation (PrefabPoolRegistry): RegisterPool(template, n) makes n
// instances of the template at once, kept inactive under the pool object in
// the container of the template's pool name (its resource path without the
// "Prefabs/" prefix, so "Prefabs/LevelDesign/hint_point" fills pool
// "LevelDesign/hint_point"). Those instances have not woken yet: awake()
// runs when one is first spawned. A template is registered once; later
// registrations of the same pool name change nothing.
//
// Lifetime: Instance() answers the registered pool, else one found in the
// loaded scenes, else a new scene object "Pooling" with one. The first pool
// registers itself in awake(), moves to the persistent scene and becomes
// the World's PrefabPoolRegistry service (world().service<ink::PrefabPoolRegistry>());
// it clears that service in onDestroy(). A later Pooling component destroys
// its own scene object. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/base/handle.h"
#include "engine/base/math.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "utils/prefab_pool.h"

namespace engine {
class ComponentRegistry;
class ObjectTemplate;
class SceneObject;
}  // namespace engine

namespace ink {

class Pooling : public engine::Component, public PrefabPoolRegistry {
 public:
  std::string_view typeName() const override { return "Pooling"; }

  static constexpr std::string_view PREFAB_PATH_PREFIX = "Prefabs/";

  static inline engine::Handle<Pooling> instance;

  // The pool component; null without a running World.
  static Pooling* Instance();

  // An object of pool `name`, active; null when the pool has no template.
  engine::SceneObject* SpawnObject(std::string_view name);
  // The same, then active or inactive as `isEnable` says.
  engine::SceneObject* SpawnObject(std::string_view name, bool isEnable);
  // The same, placed at `position` (world units). A new object gets the
  // identity rotation, a reused one keeps its rotation.
  engine::SceneObject* SpawnObject(std::string_view name, bool isEnable, engine::Vec3 position);

  // Gives `obj` back to pool `name`: at once when delayTime <= 0, else after
  // delayTime seconds of real time.
  void ReturnObject(std::string_view name, engine::Handle<engine::SceneObject> obj, float delayTime);

  // PrefabPoolRegistry: `preallocate` idle instances of `prefab`, made once per pool name.
  void RegisterPool(std::shared_ptr<const engine::ObjectTemplate> prefab, int preallocate) override;

  // The pool name a template is registered under.
  static std::string PoolNameOf(const engine::ObjectTemplate& prefab);

  // The container of pool `name` (made when missing).
  engine::SceneObject& Container(std::string_view name);

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  // Pending delayed returns of one object; `generation` counts its spawns
  // since the first of them was scheduled.
  struct PendingReturn {
    uint32_t generation = 0;
    uint32_t pending = 0;
  };

  engine::SceneObject* Take(std::string_view name, const engine::Vec3* position);
  void ReturnImmediately(std::string_view name, engine::SceneObject* obj);
  engine::SceneObject* FindContainer(std::string_view name) const;
  void Detach(engine::SceneObject& obj);
  engine::Routine ReturnLater(std::string name, engine::Handle<engine::SceneObject> obj, float delayTime,
                              uint32_t generation);

  std::unordered_map<std::string, std::shared_ptr<const engine::ObjectTemplate>> m_Registered;
  std::unordered_map<uint64_t, PendingReturn> m_PendingReturns;  // by instanceId
  engine::Handle<engine::SceneObject> m_SceneAnchor;  // "Pooling (scene anchor)": empty, active (see above)
};

void RegisterPooling(engine::ComponentRegistry& registry);

}  // namespace ink
