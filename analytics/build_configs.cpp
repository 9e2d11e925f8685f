/*
 * Converts the JSON asset into a BuildConfigs record and shares one read-only copy per running
 * World. from_json checks and copies the fields, NullableInstance keeps the outcome of the load in
 * a process-wide cache behind a mutex, and the BuildConstants getters go through that cache on
 * every call.
 */
#include "analytics/build_configs.h"

#include <mutex>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/resources.h"
#include "engine/core/world.h"

namespace ink {

namespace {

// Leaves out untouched when the field is missing or null. The error names the field but not its
// value, so keys stay out of messages.
void readText(const nlohmann::json& j, const char* name, std::string& out) {
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return;
  if (!it->is_string()) throw std::invalid_argument(std::string(name) + " must be text");
  out = it->get<std::string>();
}

// The asset of the running World. A World is told apart by its main-thread
// queue: the weak reference keeps the queue's control block, so a later
// World can never be mistaken for an earlier one at the same address.
struct Cache {
  std::mutex mutex;
  std::weak_ptr<engine::MainThreadQueue> owner;
  // Separate from config because a null config with loaded set means the load gave nothing, which
  // is remembered too.
  bool loaded = false;
  std::shared_ptr<const BuildConfigs> config;
};

Cache& cache() {
  static Cache c;
  return c;
}

// Compares control blocks rather than addresses, which works even after the weak side has expired.
bool sameOwner(const std::weak_ptr<engine::MainThreadQueue>& a, const std::shared_ptr<engine::MainThreadQueue>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

void from_json(const nlohmann::json& j, BuildConfigs& config) {
  if (!j.is_object()) throw std::invalid_argument("BuildConfigs must be a JSON object");
  readText(j, "IronSrcKey", config.IronSrcKey);
  readText(j, "AppLovinKey", config.AppLovinKey);
  readText(j, "UnityIOSId", config.UnityIOSId);
  readText(j, "UnityAndroidId", config.UnityAndroidId);
  readText(j, "OneSignalKey", config.OneSignalKey);
  readText(j, "AdjustKey", config.AdjustKey);
  if (auto it = j.find("AdjustSecrets"); it != j.end() && !it->is_null()) {
    if (!it->is_array() || it->size() != config.AdjustSecrets.size())
      throw std::invalid_argument("AdjustSecrets must hold five integers");
    for (size_t i = 0; i < config.AdjustSecrets.size(); ++i) {
      const nlohmann::json& v = (*it)[i];
      if (!v.is_number_integer()) throw std::invalid_argument("AdjustSecrets must hold five integers");
      // The JSON library keeps non-negative parsed integers as unsigned, so 9223372036854775808
      // passes the integer check but would turn negative in int64_t.
      if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
        throw std::invalid_argument("AdjustSecrets must hold five integers");
      config.AdjustSecrets[i] = v.get<int64_t>();
    }
  }
}

std::shared_ptr<const BuildConfigs> BuildConfigs::NullableInstance() {
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  const std::shared_ptr<engine::MainThreadQueue>& queue = world->mainThreadQueue();
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  if (c.loaded && sameOwner(c.owner, queue)) return c.config;
  auto loaded = world->resources().loadData<BuildConfigs>(RESOURCE_PATH);
  // A failed load is cached as null, so later calls in the same World don't retry it.
  c.config = loaded ? std::make_shared<const BuildConfigs>(std::move(*loaded)) : nullptr;
  c.owner = queue;
  c.loaded = true;
  return c.config;
}

std::string BuildConstants::UNITY_GAME_ID_IOS() {
  auto config = BuildConfigs::NullableInstance();
  return config ? config->UnityIOSId : std::string();
}

std::string BuildConstants::UNITY_GAME_ID_ANDROID() {
  auto config = BuildConfigs::NullableInstance();
  return config ? config->UnityAndroidId : std::string();
}

}  // namespace ink
