/*
 * Maps play-order levels to level assets and back through one table shared by the whole game.
 * getInstance() finds or builds the holder, and awake() keeps it the only one across scene loads.
 * The table is filled from the stored template and then with identity rows; GetLevelPrefabNumber
 * does this by itself on an empty table, while the reverse look-up works on whatever rows are
 * there. The two checks compare the live rows with each other and with the template, and report
 * through the log.
 */
#include "gameplay/level_config_manager.h"

#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/core/resources.h"
#include "utils/constants.h"
#include "utils/simple_log.h"
#include "utils/string_logging_extensions.h"

namespace ink {

// Tries the cheapest source first: the registered handle, then a search of the World, then the
// template, then a bare object. Each branch stores what it found, so later calls stop at the first
// line.
LevelConfigManager* LevelConfigManager::getInstance() {
  if (LevelConfigManager* m = instance.get()) return m;
  engine::World* w = engine::World::current();
  if (!w) return nullptr;
  if (LevelConfigManager* found = w->findObjectOfType<LevelConfigManager>(true)) {
    instance = found;
    return found;
  }
  if (w->resources().loadTemplate(PREFAB_PATH)) {
    if (engine::SceneObject* o = w->instantiate(PREFAB_PATH)) {
      if (LevelConfigManager* m = o->getComponent<LevelConfigManager>()) {
        instance = m;
        return m;
      }
      SimpleLog::LogWarning("LevelConfigManager: the template " + std::string(PREFAB_PATH) + " has no LevelConfigManager");
      // The object made from the template is of no use without the component, so it is removed
      // before the plain one below takes its place.
      w->destroy(*o);
    }
  }
  engine::SceneObject& o = w->createObject("LevelConfigManager");
  LevelConfigManager& created = o.addComponent<LevelConfigManager>();
  instance = &created;
  return &created;
}

void LevelConfigManager::awake() {
  // The handle may already point at this very component, because getInstance() can register it
  // first; the comparison with this keeps it from destroying itself.
  if (LevelConfigManager* current = instance.get(); current && current != this) {
    world().destroy(gameObject());
    return;
  }
  instance = this;
  world().dontDestroyOnLoad(gameObject());
}

std::vector<LevelConfigModel> LevelConfigManager::LoadStoredConfigs() {
  std::vector<LevelConfigModel> rows;
  engine::World* w = engine::World::current();
  if (!w) return rows;
  // Reads the template's data without instantiating it, so no second manager comes to life just to
  // look at the rows.
  auto tmpl = w->resources().loadTemplate(PREFAB_PATH);
  if (!tmpl || tmpl->roots().empty()) return rows;
  // Only the first root's own components are searched; a table on a child object is not found.
  const engine::ObjectTemplate::Node& root = tmpl->nodes()[tmpl->roots().front()];
  for (const auto& c : root.components) {
    if (c.type != "LevelConfigManager") continue;
    auto it = c.fields.find("m_ListLevelConfigs");
    if (it == c.fields.end()) return rows;
    // A value of the wrong shape makes the JSON library throw. The rows are then emptied, so
    // callers treat an unreadable table like an absent one.
    try {
      rows = it->get<std::vector<LevelConfigModel>>();
    } catch (const std::exception& e) {
      SimpleLog::LogWarning("LevelConfigManager: the table in " + std::string(PREFAB_PATH) + " does not read: " + e.what());
      rows.clear();
    }
    return rows;
  }
  return rows;
}

void LevelConfigManager::InitConfigs() {
  const size_t maxLevel = static_cast<size_t>(Constants::MAX_LEVEL);
  if (m_ListLevelConfigs.size() < maxLevel) {
    std::vector<LevelConfigModel> stored = LoadStoredConfigs();
    if (!stored.empty()) m_ListLevelConfigs = std::move(stored);
    // Numbering goes on from the rows already there: with 3 rows and a maximum of 5, k runs from 4
    // to 5 and adds (4, 4) and (5, 5).
    for (size_t k = m_ListLevelConfigs.size() + 1; k <= maxLevel; ++k) {
      m_ListLevelConfigs.emplace_back(static_cast<int32_t>(k), static_cast<int32_t>(k));
    }
  }
  // Comes last because the stored table taken over above may itself be longer than the maximum.
  if (m_ListLevelConfigs.size() > maxLevel) m_ListLevelConfigs.resize(maxLevel);
}

int LevelConfigManager::GetLevelPrefabNumber(int level) {
  if (m_ListLevelConfigs.empty()) InitConfigs();
  if (level < 1 || level > static_cast<int>(m_ListLevelConfigs.size())) return level;
  // The row's place decides, not its m_Level. With asset numbers 1, 3, 2 in the table, level 2
  // reads index 1 and answers 3.
  return m_ListLevelConfigs[static_cast<size_t>(level - 1)].m_PrefabNumber;
}

// The reverse of GetLevelPrefabNumber: with asset numbers 1, 3, 2, asset 3 is met at i = 1 and
// answers 2.
int LevelConfigManager::GetLevelOfPrefabNumber(int prefabNumber) const {
  for (size_t i = 0; i < m_ListLevelConfigs.size(); ++i) {
    if (m_ListLevelConfigs[i].m_PrefabNumber == prefabNumber) return static_cast<int>(i) + 1;
  }
  return prefabNumber;
}

bool LevelConfigManager::CheckConfigs() {
  if (m_ListLevelConfigs.size() != static_cast<size_t>(Constants::MAX_LEVEL)) InitConfigs();
  bool ok = true;
  const size_t n = m_ListLevelConfigs.size();
  for (size_t i = 0; i < n; ++i) {
    // Starting at i + 1 visits each pair once and never compares a row with itself; three rows
    // with the same asset give three lines.
    for (size_t j = i + 1; j < n; ++j) {
      if (m_ListLevelConfigs[i].m_PrefabNumber != m_ListLevelConfigs[j].m_PrefabNumber) continue;
      ok = false;
      SimpleLog::LogError("Duplicate prefab level " + std::to_string(i + 1) + " and " + std::to_string(j + 1) +
                          " - prefab: LV_" + std::to_string(m_ListLevelConfigs[i].m_PrefabNumber));
    }
  }
  return ok;
}

bool LevelConfigManager::CheckConfigChange() {
  const std::vector<LevelConfigModel> stored = LoadStoredConfigs();
  bool changed = false;
  for (size_t i = 0; i < m_ListLevelConfigs.size(); ++i) {
    const std::string level = std::to_string(i + 1);
    // Must be tested before stored[i] is read. With no stored table, every live row counts as
    // added.
    if (i >= stored.size()) {
      changed = true;
      SimpleLog::Log(StringLoggingExtensions::Colored("Add level " + level, Colors::green));
    } else if (stored[i].m_PrefabNumber != m_ListLevelConfigs[i].m_PrefabNumber) {
      changed = true;
      SimpleLog::Log(StringLoggingExtensions::Colored("Change level " + level + " - Old:" +
                                                          std::to_string(stored[i].m_PrefabNumber) + " - New:" +
                                                          std::to_string(m_ListLevelConfigs[i].m_PrefabNumber),
                                                      Colors::yellow));
    }
  }
  return changed;
}

}  // namespace ink
