/*
 * Keeps level progress, tutorial flags and the session count as integers in the World's preference
 * store. Reads and writes pass through ReadInt and WriteInt, which look the store up on each call
 * and so tolerate its absence. Level and session setters write first and report second; the
 * tutorial setters only write. The per-level texts don't use the store: they build an id and hand
 * it to LanguageUtils.
 */
#include "gameplay/game_utils.h"

#include <cstdint>
#include <limits>
#include <string_view>

#include "analytics/game_log.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "gameplay/game_reports.h"
#include "localization/language_utils.h"
#include "utils/simple_log.h"

namespace ink {

namespace {

engine::PrefStore* Store() {
  engine::World* world = engine::World::current();
  return world ? world->service<engine::PrefStore>() : nullptr;
}

int ReadInt(std::string_view key, int def) {
  const engine::PrefStore* prefs = Store();
  return prefs ? prefs->getInt(key, def) : def;
}

void WriteInt(std::string_view key, int value) {
  engine::PrefStore* prefs = Store();
  if (!prefs) return;
  prefs->setInt(key, value);
  if (!prefs->save()) SimpleLog::LogWarning("GameUtils: saving", key, "failed:", prefs->lastError());
}

}  // namespace

// Reads both levels and lowers the current one if needed. With 7 stored as current and 5 unlocked,
// it saves and returns 5; with 3 and 5 it returns 3 and writes nothing. Because it goes through
// GetUnlockLevel, each call also reports lv_unlock.
int GameUtils::GetCurLevel() {
  const int cur = ReadInt(PREF_CUR_LEVEL, 1);
  const int unlock = GetUnlockLevel();
  if (unlock < cur) {
    SaveCurLevel(unlock);
    return unlock;
  }
  return cur;
}

void GameUtils::SaveCurLevel(int level) {
  WriteInt(PREF_CUR_LEVEL, level);
  GameReports::Send(GameReports::LogProperty_CurLevel, &GameLog::LogProperty_CurLevel, level);
}

int GameUtils::GetUnlockLevel() {
  const int unlock = ReadInt(PREF_UNLOCK_LEVEL, 1);
  GameReports::Send(GameReports::LogProperty_UnlockLevel, &GameLog::LogProperty_UnlockLevel, unlock);
  return unlock;
}

void GameUtils::SaveUnlockLevel(int unlockLevel) {
  // ReadInt is used here instead of GetUnlockLevel so that the comparison itself sends no
  // lv_unlock report.
  if (unlockLevel <= ReadInt(PREF_UNLOCK_LEVEL, 1)) return;
  WriteInt(PREF_UNLOCK_LEVEL, unlockLevel);
  GameReports::Send(GameReports::LogProperty_UnlockLevel, &GameLog::LogProperty_UnlockLevel, unlockLevel);
}

bool GameUtils::IsFinishTut_Play() { return ReadInt(PREF_FINISH_TUT_PLAY, 0) > 0; }

void GameUtils::SetIsFinishTut_Play() { WriteInt(PREF_FINISH_TUT_PLAY, 1); }

bool GameUtils::IsFinishTut_UseHint() { return ReadInt(PREF_FINISH_TUT_HINT, 0) > 0; }

void GameUtils::SetIsFinishTut_UseHint() { WriteInt(PREF_FINISH_TUT_HINT, 1); }

int GameUtils::GetSessionCount() { return ReadInt(PREF_SESSION_COUNT, 0); }

void GameUtils::SaveSession(int session) {
  WriteInt(PREF_SESSION_COUNT, session);
  GameReports::Send(GameReports::LogProperty_SessionCount, &GameLog::LogProperty_SessionCount, session);
}

void GameUtils::CountSession() {
  const int count = GetSessionCount();
  // At the largest value the count is stored again unchanged, since adding 1 would be signed
  // overflow, which is undefined.
  SaveSession(count < std::numeric_limits<int32_t>::max() ? count + 1 : count);
}

// Depends on CountSession having run in this start: the first start then reads 1, the second 2.
// Asked before the count, the second start would still read 1 and answer true.
bool GameUtils::IsFirstSession() { return GetSessionCount() < 2; }

std::string GameUtils::GetLevelHintStr(int level, const std::string& defaultStr) {
  return LanguageUtils::GetLocalizeString("lv_" + std::to_string(level) + "_hint", defaultStr);
}

std::string GameUtils::GetLevelQuestionStr(int level, const std::string& defaultStr) {
  return LanguageUtils::GetLocalizeString("lv_" + std::to_string(level) + "_question", defaultStr);
}

std::string GameUtils::GetLevelCompleteStr(int level, const std::string& defaultStr) {
  return LanguageUtils::GetLocalizeString("lv_" + std::to_string(level) + "_complete", defaultStr);
}

std::string GameUtils::GetLevelBubbleStr(int level, int bubbleNumber, const std::string& defaultStr) {
  return LanguageUtils::GetLocalizeString(
      "lv_" + std::to_string(level) + "_bubble_" + std::to_string(bubbleNumber), defaultStr);
}

}  // namespace ink
