#pragma once
// GamePrefabManager: keeps the hint point template and registers object
// pools for templates with the pool service (PrefabPoolRegistry, a World
// service, see utils/prefab_pool.h) when one runs.
//
// Hint points are made by plain instantiation of the template; the pool
// only holds the instances it makes in advance.
//
// Lifecycle: when the component is created (awake) the first instance
// becomes `instance` and moves to the persistent scene; a later one
// destroys its own scene object. getInstance() answers the registered
// instance, else one found in the loaded scenes, else a new scene object
// "GamePrefabManager" with the component. Main thread only; needs a
// running World.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/handle.h"
#include "engine/core/component.h"

namespace engine {
class ObjectTemplate;
}

namespace ink {

class GamePrefabManager : public engine::Component {
 public:
  std::string_view typeName() const override { return "GamePrefabManager"; }

  static constexpr std::string_view HINT_POINT_PATH = "Prefabs/LevelDesign/hint_point";
  static constexpr int HINT_POINT_POOL_SIZE = 10;
  static constexpr int RECYCLE_BIN_LIST_SIZE = 5;

  static inline engine::Handle<GamePrefabManager> instance;
  // The hint point template once loaded.
  std::shared_ptr<const engine::ObjectTemplate> m_PrefabHintPoint;

  // nullptr only without a running World.
  static GamePrefabManager* getInstance();

  // Loads the hint point template if it is not loaded, and registers its
  // pool of HINT_POINT_POOL_SIZE once (as soon as a pool service runs).
  void LoadPrefabs();
  // The hint point template (loaded on the first call), or nullptr when missing.
  std::shared_ptr<const engine::ObjectTemplate> GetPrefab_HintPoint();

  // Registers a pool of `amount` instances made in advance for `prefab`,
  // with a debug line naming it. Needs a template and a running World with
  // a pool service; answers whether a pool was registered.
  static bool CreateRecyleBin(const std::shared_ptr<const engine::ObjectTemplate>& prefab, int amount);
  // A pool of RECYCLE_BIN_LIST_SIZE for every template of the table.
  void CreateRecyleBinList(const std::map<std::string, std::shared_ptr<const engine::ObjectTemplate>>& list);

 protected:
  void awake() override;

 private:
  bool m_HintPointPoolRegistered = false;
};

}  // namespace ink
