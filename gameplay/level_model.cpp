/*
 * Copies a level record, looks up its play-order number and converts it to and from JSON.
 */
#include "gameplay/level_model.h"

#include "engine/core/serialization.h"
#include "gameplay/level_config_manager.h"

namespace ink {

std::unique_ptr<LevelModel> LevelModel::Clone() const {
  // Copies as a plain LevelModel, so a derived record needs its own Clone for its extra fields and
  // its Normalize to take part.
  auto copy = std::make_unique<LevelModel>(*this);
  copy->Normalize();
  return copy;
}

void LevelModel::SetupLevel() {
  // The look-up doesn't fill an empty table; the index then equals m_Level.
  if (LevelConfigManager* table = LevelConfigManager::getInstance())
    m_LevelIndex = table->GetLevelOfPrefabNumber(m_Level);
}

void to_json(nlohmann::json& j, const LevelModel& m) {
  // Starting from an explicit array makes an empty list write as [], which from_json accepts; null
  // would be refused there.
  nlohmann::json points = nlohmann::json::array();
  for (const engine::Vec2& p : m.m_ListHintPos) points.push_back(p);
  j = nlohmann::json{{"m_Level", m.m_Level},
                     {"m_LevelIndex", m.m_LevelIndex},
                     {"m_PathType", static_cast<int32_t>(m.m_PathType)},
                     {"m_ListHintPos", std::move(points)},
                     {"m_IconSuccessPos", m.m_IconSuccessPos}};
}

void from_json(const nlohmann::json& j, LevelModel& m) {
  // Everything is read into a fresh record and moved over at the end, so a throw halfway leaves m
  // untouched and missing keys don't keep m's old values.
  LevelModel read;
  read.m_Level = engine::memberOr(j, "m_Level", int32_t{0});
  read.m_LevelIndex = engine::memberOr(j, "m_LevelIndex", int32_t{0});
  read.m_PathType = static_cast<LevelModel::PathType>(engine::memberOr(j, "m_PathType", int32_t{0}));
  if (auto it = j.find("m_ListHintPos"); it != j.end()) {
    if (!it->is_array()) throw std::invalid_argument("\"m_ListHintPos\" needs an array of points");
    for (const nlohmann::json& p : *it) read.m_ListHintPos.push_back(p.get<engine::Vec2>());
  }
  if (auto it = j.find("m_IconSuccessPos"); it != j.end()) read.m_IconSuccessPos = it->get<engine::Vec2>();
  m = std::move(read);
}

}  // namespace ink
