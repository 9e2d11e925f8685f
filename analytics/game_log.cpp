#include "analytics/game_log.h"

#include <cmath>
#include <string>

#include "analytics/game_player_prefs.h"
#include "analytics/kx_game_log.h"
#include "utils/constants.h"
#include "utils/simple_log.h"

namespace ink {

namespace {

// The progression store's highest unlocked level (its own key and default).
constexpr std::string_view UNLOCK_LEVEL_KEY = "unlock_lv";

// Reads the unlocked level the way the progression store does: every read
// reports it as a user property.
int ReadUnlockLevel() {
  const int unlockLevel = GamePlayerPrefs::GetInt(UNLOCK_LEVEL_KEY, 1);
  GameLog::LogProperty_UnlockLevel(unlockLevel);
  return unlockLevel;
}

std::string Name(GameLog::Params p) { return std::string(EnumName(p)); }

}  // namespace

void GameLog::LogEvent_LevelStart(int curLevel) {
  EventData data;
  data.Set(Name(Params::lv_cur), curLevel);
  data.Set(Name(Params::lv_max), Constants::MAX_LEVEL);
  data.Set(Name(Params::lv_unlock), ReadUnlockLevel());
  KXGameLog::LogEvent(EnumName(Events::lv_start), std::move(data));
}

void GameLog::LogEvent_LevelComplete(int curLevel, bool useHint, float timeInGame, int countDraw) {
  const double time = RoundTimeInLevel(timeInGame);
  EventData data;
  data.Set(Name(Params::lv_cur), curLevel);
  data.Set(Name(Params::lv_max), Constants::MAX_LEVEL);
  data.Set(Name(Params::lv_unlock), ReadUnlockLevel());
  data.Set(Name(Params::use_hint), useHint ? 1 : 0);
  data.Set(Name(Params::time_in_level), time);
  data.Set(Name(Params::count_draw), countDraw);
  KXGameLog::LogEvent(EnumName(Events::lv_complete), std::move(data));
  SimpleLog::Log(std::string(EnumName(Events::lv_complete)) + " - " + Name(Params::time_in_level) + ":" +
                 ToLogText(time));
}

void GameLog::LogProperty_CurLevel(int curLevel) {
  KXGameLog::LogUserProperty(EnumName(Properties::lv_cur), std::to_string(curLevel));
}

void GameLog::LogProperty_UnlockLevel(int unlockLevel) {
  KXGameLog::LogUserProperty(EnumName(Properties::lv_unlock), std::to_string(unlockLevel));
}

void GameLog::LogProperty_SessionCount(int sessionCount) {
  KXGameLog::LogUserProperty(EnumName(Properties::session_count), std::to_string(sessionCount));
}

void GameLog::LogProperty_TimePlayed(float timePlayed) {
  KXGameLog::LogUserProperty(EnumName(Properties::time_played), ToLogText(timePlayed));
}

double GameLog::RoundTimeInLevel(float timeInGame) {
  const double seconds = static_cast<double>(timeInGame);
  if (!std::isfinite(seconds)) return seconds;
  // A float has 24 significant bits, so seconds * 10 is exact in a double
  // and nearbyint (round to nearest, ties to even) sees the exact value.
  return std::nearbyint(seconds * 10.0) / 10.0;
}

}  // namespace ink
