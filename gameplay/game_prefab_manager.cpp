/*
 * Loads the hint point template on demand and asks the World's pool service to make instances in
 * advance. Template and pool registration are tracked separately, so a call made before the pool
 * service runs still yields the template, and a later call completes the registration.
 * getInstance() and awake() share the static `instance` handle, which settles which component
 * stays.
 */
#include "gameplay/game_prefab_manager.h"

#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "utils/prefab_pool.h"
#include "utils/simple_log.h"

namespace ink {

GamePrefabManager* GamePrefabManager::getInstance() {
  if (GamePrefabManager* m = instance.get()) return m;
  engine::World* w = engine::World::current();
  if (!w) return nullptr;
  if (GamePrefabManager* found = w->findObjectOfType<GamePrefabManager>(true)) {
    instance = found;
    return found;
  }
  engine::SceneObject& o = w->createObject("GamePrefabManager");
  GamePrefabManager& created = o.addComponent<GamePrefabManager>();
  instance = &created;
  return &created;
}

void GamePrefabManager::awake() {
  // The duplicate returns before it touches `instance` or the persistent scene, so the first
  // component stays registered.
  if (GamePrefabManager* current = instance.get(); current && current != this) {
    world().destroy(gameObject());
    return;
  }
  instance = this;
  world().dontDestroyOnLoad(gameObject());
}

void GamePrefabManager::LoadPrefabs() {
  if (!m_PrefabHintPoint) m_PrefabHintPoint = world().resources().loadTemplate(HINT_POINT_PATH);
  // The flag takes the result of the attempt: false leaves the registration open for the next
  // call, true prevents a second pool.
  if (m_PrefabHintPoint && !m_HintPointPoolRegistered)
    m_HintPointPoolRegistered = CreateRecyleBin(m_PrefabHintPoint, HINT_POINT_POOL_SIZE);
}

std::shared_ptr<const engine::ObjectTemplate> GamePrefabManager::GetPrefab_HintPoint() {
  if (!m_PrefabHintPoint || !m_HintPointPoolRegistered) LoadPrefabs();
  return m_PrefabHintPoint;
}

bool GamePrefabManager::CreateRecyleBin(const std::shared_ptr<const engine::ObjectTemplate>& prefab, int amount) {
  engine::World* w = engine::World::current();
  if (!prefab || !w) return false;
  PrefabPoolRegistry* pools = w->service<PrefabPoolRegistry>();
  if (!pools) return false;
  SimpleLog::Log("CreateRecyleBin: " + prefab->name() + " - amount: " + std::to_string(amount));
  pools->RegisterPool(prefab, amount);
  return true;
}

void GamePrefabManager::CreateRecyleBinList(
    const std::map<std::string, std::shared_ptr<const engine::ObjectTemplate>>& list) {
  // Results are ignored, so a null template is skipped and the rest are still registered.
  for (const auto& [key, prefab] : list) CreateRecyleBin(prefab, RECYCLE_BIN_LIST_SIZE);
}

}  // namespace ink
