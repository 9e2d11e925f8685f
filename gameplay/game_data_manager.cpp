/*
 * Keeps level progress, hint credits and the shuffled level list in step between memory and the
 * preference store. For hints the store leads: AddHints and SpendHint read it again before acting,
 * and m_NumberHint is only a copy. For the level, memory leads once LoadData has run, and
 * NextLevel writes it out. The shuffled list is not part of LoadData; GetRandomLevel reads it when
 * first needed. An instance has to pass through Register, by waking or by getInstance, before its
 * fields reflect the store.
 */
#include "gameplay/game_data_manager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string>

#include <nlohmann/json.hpp>

#include "analytics/game_log.h"
#include "analytics/game_player_prefs.h"
#include "engine/base/json_document.h"
#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "gameplay/game_reports.h"
#include "gameplay/game_utils.h"
#include "utils/constants.h"
#include "utils/notification_center.h"
#include "utils/notification_key.h"
#include "utils/simple_log.h"

namespace ink {

GameDataManager* GameDataManager::getInstance() {
  if (GameDataManager* live = instance.get()) return live;
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  // One placed in a scene that has not woken yet (its object inactive).
  for (GameDataManager* found : world->findObjectsOfType<GameDataManager>(true)) {
    // A duplicate turned away by awake can still be found here until it is gone; adopting it would
    // register an instance about to disappear.
    if (found->gameObject().destroyPending()) continue;
    found->Register();
    return found;
  }
  GameDataManager& created = world->createObject("GameDataManager").addComponent<GameDataManager>();
  if (!instance.get()) created.Register();  // awake has registered it already unless the scene is inactive
  return &created;
}

void GameDataManager::awake() {
  GameDataManager* live = instance.get();
  if (live == this) return;  // adopted by getInstance before it woke
  if (live) {
    world().destroy(gameObject());
    return;
  }
  Register();
}

void GameDataManager::Register() {
  instance = this;
  world().dontDestroyOnLoad(gameObject());
  LoadData();
}

void GameDataManager::LoadData() {
  m_NumberHint = GamePlayerPrefs::GetInt(PREF_HINT, 0);
  m_CurLevel = GameUtils::GetCurLevel();
}

void GameDataManager::Normalize() {
  if (m_CurLevel <= 0) m_CurLevel = 1;
}

void GameDataManager::OnLevelStart() {
  GameReports::Send(GameReports::LogEvent_LevelStart, &GameLog::LogEvent_LevelStart, m_CurLevel);
}

void GameDataManager::OnLevelComplete(bool useHint, float timeInGame, int countDraw) {
  const int next = m_CurLevel + 1;
  GameUtils::SaveUnlockLevel(next);
  GameUtils::SaveCurLevel(next);
  GameReports::Send(GameReports::LogEvent_LevelComplete, &GameLog::LogEvent_LevelComplete, m_CurLevel, useHint,
                    timeInGame, countDraw);
}

void GameDataManager::NextLevel() {
  ++m_CurLevel;
  GameUtils::SaveCurLevel(m_CurLevel);
}

std::vector<int32_t> GameDataManager::ParseList(std::string_view text) {
  // A list of MAX_LEVEL numbers; anything else is replaced by a new shuffle.
  const engine::JsonReadResult read = engine::parseJson(text, "the stored level list", engine::JsonLimits{1u << 20, 4});
  if (!read || !read.value->is_array()) {
    SimpleLog::LogWarning("GameDataManager: the stored level list is not a list:",
                          read ? engine::describeJson(*read.value) : read.error);
    return {};
  }
  const nlohmann::json& json = *read.value;
  std::vector<int32_t> list;
  // The stored text decides the array's size, so the reservation is capped at MAX_LEVEL; a longer
  // list is still read to its end.
  list.reserve(std::min<size_t>(json.size(), static_cast<size_t>(Constants::MAX_LEVEL)));
  for (const nlohmann::json& entry : json) {
    // The type test comes first, so 3 is accepted but 3.0 and "3" are not. One bad entry discards
    // the whole list, since dropping just that entry would shift the positions the stored cursor
    // refers to.
    const auto level = entry.is_number_integer() ? engine::jsonToInt(entry, 1, Constants::MAX_LEVEL) : std::nullopt;
    if (!level) {
      SimpleLog::LogWarning("GameDataManager: the stored level list holds a level that does not exist:",
                            engine::describeJson(entry));
      return {};
    }
    list.push_back(static_cast<int32_t>(*level));
  }
  return list;
}

int GameDataManager::GetRandomLevel() {
  int cursor = GamePlayerPrefs::GetInt(PREF_CUR_RANDOM_LEVEL, 0);
  // An empty list after this line means nothing usable was stored, and the bounds test below then
  // leads to a new shuffle.
  if (m_ListRandomLevel.empty()) m_ListRandomLevel = ParseList(GamePlayerPrefs::GetString(PREF_MIXED_LEVEL, "[]"));

  int level = 0;
  // With 115 entries, cursor 114 answers the last one and stores 115; the next call fails this
  // test and starts a new pass.
  if (cursor >= 0 && static_cast<size_t>(cursor) < m_ListRandomLevel.size()) {
    level = m_ListRandomLevel[static_cast<size_t>(cursor)];
    ++cursor;
  } else {
    m_ListRandomLevel.resize(static_cast<size_t>(Constants::MAX_LEVEL));
    // Filling with 1..MAX_LEVEL before mixing puts each asset in the list once, so none repeats
    // within a pass.
    std::iota(m_ListRandomLevel.begin(), m_ListRandomLevel.end(), 1);
    if (m_Range) MyUtils::MixRandom(m_ListRandomLevel, m_Range);
    else MyUtils::MixRandom(m_ListRandomLevel);
    GamePlayerPrefs::SetString(PREF_MIXED_LEVEL, nlohmann::json(m_ListRandomLevel).dump());
    level = m_ListRandomLevel.front();
    // Entry 0 is handed out by this very call, so the next one starts at index 1.
    cursor = 1;
  }
  GamePlayerPrefs::SetInt(PREF_CUR_RANDOM_LEVEL, cursor);
  return level;
}

int GameDataManager::GetHints() {
  m_NumberHint = GamePlayerPrefs::GetInt(PREF_HINT, 0);
  return m_NumberHint;
}

int GameDataManager::AddHints(int hint) {
  // The sum is taken in 64 bits because a stored INT32_MAX plus 3 would overflow an int before the
  // clamp could act. With 2 stored, adding -5 gives -3, which is clamped to 0.
  const int64_t sum = int64_t{GamePlayerPrefs::GetInt(PREF_HINT, 0)} + hint;
  m_NumberHint = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, std::numeric_limits<int32_t>::max()));
  GamePlayerPrefs::SetInt(PREF_HINT, m_NumberHint);
  // Posted after the store is written, so an observer that calls GetHints reads the new count.
  if (NotificationCenter* center = NotificationCenter::DefaultCenter())
    center->PostNotification(this, NotificationKey::OnHintChange);
  return m_NumberHint;
}

bool GameDataManager::SpendHint(int hintSpend) {
  // Spending the exact balance is allowed: 3 stored and 3 asked leaves 0, while 2 stored and 3
  // asked is refused.
  if (GamePlayerPrefs::GetInt(PREF_HINT, 0) < hintSpend) return false;
  AddHints(-hintSpend);
  return true;
}

void RegisterGameDataManager(engine::ComponentRegistry& registry) {
  // Register overwrites the hint count and the level through LoadData, but a non-empty list loaded
  // with the scene stays and is used ahead of the stored one.
  registry.add<GameDataManager>("GameDataManager")
      .field("m_NumberHint", &GameDataManager::m_NumberHint)
      .field("m_CurLevel", &GameDataManager::m_CurLevel)
      .field("m_ListRandomLevel", &GameDataManager::m_ListRandomLevel);
}

}  // namespace ink
