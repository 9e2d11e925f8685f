/*
 * Hands out scene objects by pool name and takes them back, with the hierarchy itself as the idle
 * list. The spawn forms share Take, which prefers a live child of the named container and
 * otherwise instantiates a template. Immediate and delayed returns both end in ReturnImmediately,
 * which puts the object back under that container. Spawns and delayed returns meet in
 * m_PendingReturns, where a generation number tells a waiting return whether its object has been
 * reused since.
 */
#include "utils/pooling.h"

#include <utility>

#include "engine/base/console.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace ink {

namespace {

// An object whose destruction is only pending already counts as gone, so it is neither handed out
// nor taken back. Null counts too, so a handle's get() can be passed in unchecked.
bool Gone(const engine::SceneObject* o) { return !o || o->destroyed() || o->destroyPending(); }

}  // namespace

Pooling* Pooling::Instance() {
  Pooling* pool = instance.get();
  if (!pool) {
    engine::World* w = engine::World::current();
    if (!w) return nullptr;
    for (Pooling* found : w->findObjectsOfType<Pooling>(true)) {
      if (found->gameObject().destroyPending()) continue;
      pool = found;
      break;
    }
    if (!pool) pool = &w->createObject("Pooling").addComponent<Pooling>();
    // Set here as well as in awake(), so a pool found before its own awake() is already the
    // registered one.
    instance = pool;
  }
  if (pool->gameObject().scene() != engine::kPersistentScene) pool->world().dontDestroyOnLoad(pool->gameObject());
  return pool;
}

void Pooling::awake() {
  // The live != this test lets a pool that Instance() has already registered finish its own
  // awake(). A duplicate leaves before it can replace the service.
  if (Pooling* live = instance.get(); live && live != this) {
    world().destroy(gameObject());
    return;
  }
  instance = this;
  world().dontDestroyOnLoad(gameObject());
  world().setService<PrefabPoolRegistry>(this);
}

void Pooling::onDestroy() {
  // Only the pool that holds the service clears it; a duplicate being destroyed leaves the live
  // pool's registration alone.
  if (world().service<PrefabPoolRegistry>() == static_cast<PrefabPoolRegistry*>(this))
    world().setService<PrefabPoolRegistry>(nullptr);
}

// ---- containers -------------------------------------------------------------------

engine::SceneObject* Pooling::FindContainer(std::string_view name) const {
  // By exact name among the direct children: pool names may hold '/', which
  // Transform::find would read as a path.
  const engine::Transform& t = gameObject().transform();
  for (size_t i = 0; i < t.childCount(); ++i) {
    engine::SceneObject& c = t.child(i)->gameObject();
    if (c.name() == name && !Gone(&c)) return &c;
  }
  return nullptr;
}

engine::SceneObject& Pooling::Container(std::string_view name) {
  // A container that is being destroyed is not found, so a fresh one with the same name takes its
  // place.
  if (engine::SceneObject* c = FindContainer(name)) return *c;
  engine::SceneObject& c = world().createObject(std::string(name));
  c.transform().setParent(&gameObject().transform(), false);
  return c;
}

// ---- spawning ---------------------------------------------------------------------

engine::SceneObject* Pooling::SpawnObject(std::string_view name) {
  engine::SceneObject* obj = Take(name, nullptr);
  if (obj) obj->setActive(true);
  return obj;
}

engine::SceneObject* Pooling::SpawnObject(std::string_view name, bool isEnable) {
  engine::SceneObject* obj = Take(name, nullptr);
  if (obj) obj->setActive(isEnable);
  return obj;
}

engine::SceneObject* Pooling::SpawnObject(std::string_view name, bool isEnable, engine::Vec3 position) {
  engine::SceneObject* obj = Take(name, &position);
  if (obj) obj->setActive(isEnable);
  return obj;
}

// Leaves the active flag to the callers, and a null position means the object is not moved. A name
// without a template still leaves its empty container behind.
engine::SceneObject* Pooling::Take(std::string_view name, const engine::Vec3* position) {
  engine::SceneObject& container = Container(name);
  engine::SceneObject* idle = nullptr;
  const engine::Transform& t = container.transform();
  for (size_t i = 0; i < t.childCount() && !idle; ++i) {
    engine::SceneObject& c = t.child(i)->gameObject();
    if (!Gone(&c)) idle = &c;
  }

  if (idle) {
    Detach(*idle);
    if (position) idle->transform().setPosition(*position);
    // A delayed return still pending from its last use must leave it alone now.
    if (auto it = m_PendingReturns.find(idle->instanceId()); it != m_PendingReturns.end()) ++it->second.generation;
    return idle;
  }

  std::shared_ptr<const engine::ObjectTemplate> prefab;
  const std::string key(name);
  if (auto it = m_Registered.find(key); it != m_Registered.end()) {
    prefab = it->second;
  } else {
    // The loaded template is not added to m_Registered, so a later RegisterPool for this name
    // still takes effect.
    prefab = world().resources().loadTemplate(std::string(PREFAB_PATH_PREFIX) + key);
  }
  if (!prefab) {
    engine::console::error("Pooling: no asset template for pool '" + key + "' at '" + std::string(PREFAB_PATH_PREFIX) +
                           key + "'");
    return nullptr;
  }
  engine::SceneObject* created = position ? world().instantiate(*prefab, *position, engine::Quat::identity())
                                          : world().instantiate(*prefab);
  if (created) created->setName(key);
  return created;
}

void Pooling::Detach(engine::SceneObject& obj) {
  // A root keeps the scene of its former parent, so an object lifted out of
  // the persistent pool would survive scene loads; passing it through an
  // object of the current scene puts it there.
  engine::SceneObject* anchor = m_SceneAnchor.get();
  // The anchor is replaced when it is gone, has been given a parent or sits in the persistent
  // scene, because it could then no longer lead objects into the current scene.
  if (Gone(anchor) || anchor->transform().parent() || anchor->scene() == engine::kPersistentScene) {
    anchor = &world().createObject("Pooling (scene anchor)");
    m_SceneAnchor = anchor;
  }
  obj.transform().setParent(&anchor->transform());
  obj.transform().setParent(nullptr);
}

// ---- returning --------------------------------------------------------------------

void Pooling::ReturnObject(std::string_view name, engine::Handle<engine::SceneObject> obj, float delayTime) {
  Container(name);
  if (delayTime <= 0) {
    ReturnImmediately(name, obj.get());
    return;
  }
  engine::SceneObject* o = obj.get();
  if (Gone(o)) return;  // nothing will be there to return
  // The first delayed return creates the entry at generation 0; further ones for the same object
  // share it and raise the count.
  PendingReturn& pending = m_PendingReturns[o->instanceId()];
  ++pending.pending;
  // The name is copied into a string because the routine outlives the caller's view.
  startRoutine(ReturnLater(std::string(name), std::move(obj), delayTime, pending.generation));
}

engine::Routine Pooling::ReturnLater(std::string name, engine::Handle<engine::SceneObject> obj, float delayTime,
                                     uint32_t generation) {
  // Read before the wait: the object may be destroyed meanwhile, and its entry must still be found
  // and counted down.
  const uint64_t id = obj ? obj->instanceId() : 0;
  co_await engine::WaitRealSeconds{static_cast<double>(delayTime)};
  bool stillOurs = false;
  if (auto it = m_PendingReturns.find(id); it != m_PendingReturns.end()) {
    // A return scheduled at generation 0 is dropped if a spawn has raised the entry to 1, while
    // one scheduled after that spawn carries 1 and goes ahead.
    stillOurs = it->second.generation == generation;
    // The last waiting return removes the entry. Starting again from 0 later is harmless, as no
    // routine with an older number remains.
    if (--it->second.pending == 0) m_PendingReturns.erase(it);
  }
  if (stillOurs) ReturnImmediately(name, obj.get());
}

void Pooling::ReturnImmediately(std::string_view name, engine::SceneObject* obj) {
  if (Gone(obj)) return;
  engine::SceneObject& container = Container(name);
  // The user may have renamed the object while it was out, so the pool name is put back.
  obj->setName(std::string(name));
  obj->transform().setParent(&container.transform());
  obj->setActive(false);
}

// ---- pre-allocation ---------------------------------------------------------------

std::string Pooling::PoolNameOf(const engine::ObjectTemplate& prefab) {
  const std::string& path = prefab.resourcePath();
  // "Prefabs/Fx/spark" becomes "Fx/spark", the same name Take would extend with the prefix. A path
  // outside that folder is used whole.
  if (path.starts_with(PREFAB_PATH_PREFIX)) return path.substr(PREFAB_PATH_PREFIX.size());
  if (!path.empty()) return path;
  return prefab.roots().empty() ? std::string() : prefab.name();
}

void Pooling::RegisterPool(std::shared_ptr<const engine::ObjectTemplate> prefab, int preallocate) {
  if (!prefab || prefab->roots().empty()) return;
  std::string name = PoolNameOf(*prefab);
  // A failed emplace means the name is taken: the first template stays and no further instances
  // are made.
  if (!m_Registered.emplace(name, prefab).second) return;
  engine::SceneObject& container = Container(name);
  if (preallocate <= 0) return;
  // Built under the container while it is inactive, so the instances do
  // not wake before they are first spawned.
  const bool wasActive = container.activeSelf();
  container.setActive(false);
  for (int i = 0; i < preallocate; ++i) {
    engine::SceneObject* o = world().instantiate(*prefab, &container.transform());
    // Stops at the first failure but still reaches the line that restores the container's active
    // flag.
    if (!o) break;
    o->setName(name);
    // Must happen before the container is reactivated, or the instances would wake with it.
    o->setActive(false);
  }
  container.setActive(wasActive);
}

void RegisterPooling(engine::ComponentRegistry& registry) { registry.add<Pooling>("Pooling"); }

}  // namespace ink
