#pragma once
// LevelConfigManager: the level table. Row k (0-based) of
// m_ListLevelConfigs names the level asset that play-order level k + 1
// plays, so designers can reorder levels without renaming assets. The
// designers keep the table in the template at PREFAB_PATH.
//
// Lifecycle: when the component is created (awake) the first instance
// becomes `instance` and moves to the persistent scene; a later one
// destroys its own scene object. getInstance() answers the registered
// instance, else one found in the loaded scenes, else a new instance of the
// template (a plain scene object with an empty table when the template is
// missing; the first look-up then completes it with the identity rows).
// Main thread only; needs a running World.

#include <string_view>
#include <vector>

#include "engine/base/handle.h"
#include "engine/core/component.h"
#include "gameplay/level_config_model.h"

namespace ink {

class LevelConfigManager : public engine::Component {
 public:
  std::string_view typeName() const override { return "LevelConfigManager"; }

  static constexpr std::string_view PREFAB_PATH = "Prefabs/Manager/LevelConfigManager";

  static inline engine::Handle<LevelConfigManager> instance;
  std::vector<LevelConfigModel> m_ListLevelConfigs;

  // nullptr only without a running World.
  static LevelConfigManager* getInstance();

  // Completes or trims the table to exactly Constants::MAX_LEVEL rows: a
  // short table is first replaced by the stored template's rows (when the
  // template has any), then gains rows (k, k) up to MAX_LEVEL; a long one
  // loses the rows past MAX_LEVEL.
  void InitConfigs();
  // The asset number of a play-order level. An empty table is completed
  // first. Levels past the table, and numbers below 1, answer themselves.
  int GetLevelPrefabNumber(int level);
  // The 1-based place of the first row playing asset `prefabNumber`, or
  // the number itself when no row has it. Does not complete the table.
  int GetLevelOfPrefabNumber(int prefabNumber) const;

  // Design-time checks (play never calls them); their lines go through
  // SimpleLog.
  // Completes the table unless it has MAX_LEVEL rows, then logs an error
  // for every pair of rows playing the same asset. True when none does.
  bool CheckConfigs();
  // Compares the live rows with the stored template's and logs each added
  // (green) and changed (yellow) row. True when anything differs.
  bool CheckConfigChange();

  // The rows kept in the stored template; empty when it is missing or has
  // no table.
  static std::vector<LevelConfigModel> LoadStoredConfigs();

 protected:
  void awake() override;
};

}  // namespace ink
