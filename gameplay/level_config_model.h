#pragma once
// One row of the level table: the play-order level and the number of the
// level asset ("Levels/LV_<n>") it plays.

#include <cstdint>

#include <nlohmann/json.hpp>

#include "engine/core/serialization.h"

namespace ink {

struct LevelConfigModel {
  int32_t m_Level = 0;
  int32_t m_PrefabNumber = 0;

  LevelConfigModel() = default;
  LevelConfigModel(int32_t level, int32_t prefabNumber) : m_Level(level), m_PrefabNumber(prefabNumber) {}
  bool operator==(const LevelConfigModel&) const = default;
};

// {"m_Level": 1, "m_PrefabNumber": 1}; a missing key reads as 0.
inline void to_json(nlohmann::json& j, const LevelConfigModel& m) {
  j = nlohmann::json{{"m_Level", m.m_Level}, {"m_PrefabNumber", m.m_PrefabNumber}};
}
inline void from_json(const nlohmann::json& j, LevelConfigModel& m) {
  m.m_Level = engine::memberOr(j, "m_Level", int32_t{0});
  m.m_PrefabNumber = engine::memberOr(j, "m_PrefabNumber", int32_t{0});
}

}  // namespace ink
