#pragma once
// The object-pool service as the game's loaders see it: a template is
// registered once with the number of instances to make in advance. The
// pool itself lives elsewhere and is reachable, when it runs, as the World
// service `world().service<ink::PrefabPoolRegistry>()`. Callers register
// through it when it is present and carry on without it otherwise.
//
// Main thread only. The registry keeps what it is given for as long as it
// needs; callers keep their own reference to the template.

#include <memory>

namespace engine {
class ObjectTemplate;
}

namespace ink {

class PrefabPoolRegistry {
 public:
  virtual ~PrefabPoolRegistry() = default;
  // Registers a pool for `prefab` with `preallocate` instances made in advance.
  virtual void RegisterPool(std::shared_ptr<const engine::ObjectTemplate> prefab, int preallocate) = 0;
};

}  // namespace ink
