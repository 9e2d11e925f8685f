#pragma once
// LevelModel: the data record of one level asset, stored inside the asset
// (the m_Level field of its GameLevelController). Play depends only on the
// stored hint positions, the success icon position and the path type.
//
// Document form (a record field):
//   {"m_Level": 3, "m_LevelIndex": 3, "m_PathType": 1,
//    "m_ListHintPos": [[-1.6, -2.2], [1.6, -2.2], ...], "m_IconSuccessPos": [2, 2.6]}
// A missing key keeps its default.

#include <cstdint>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/math.h"

namespace ink {

class LevelModel {
 public:
  // Changes only the hint demonstration (the pointer returns to the first
  // point for Close); the reference length is the closed loop for both.
  enum class PathType : int32_t {
    Open = 0,   // the drawing ends at the last hint point
    Close = 1,  // the drawing returns from the last hint point to the first
  };

  // The n of the level asset "Levels/LV_<n>".
  int32_t m_Level = 0;
  // The play-order level whose row of the level table names this asset;
  // set by SetupLevel, read by no rule of play.
  int32_t m_LevelIndex = 0;
  PathType m_PathType = PathType::Open;
  // World positions of the hint points in drawing order; entry 0 is hint
  // point 1.
  std::vector<engine::Vec2> m_ListHintPos;
  // World position of the success icon; (0, 0) means "take the level's
  // own icon's position" (see GameLevelController::GenLevel).
  engine::Vec2 m_IconSuccessPos{0, 0};

  LevelModel() = default;
  LevelModel(const LevelModel&) = default;
  LevelModel& operator=(const LevelModel&) = default;
  virtual ~LevelModel() = default;

  // A copy on which Normalize has run. The copy holds its own copy of the
  // point list.
  virtual std::unique_ptr<LevelModel> Clone() const;
  // Nothing to bring into shape in this record; derived records may.
  virtual void Normalize() {}
  // m_LevelIndex = the level table's play-order level of m_Level
  // (LevelConfigManager::GetLevelOfPrefabNumber). Needs a running World;
  // without one m_LevelIndex is left as it is.
  void SetupLevel();
};

void to_json(nlohmann::json& j, const LevelModel& m);
void from_json(const nlohmann::json& j, LevelModel& m);

}  // namespace ink
