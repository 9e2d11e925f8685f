#include "app/game_time.h"

#include <cmath>
#include <string>

#include "analytics/game_log.h"
#include "analytics/game_player_prefs.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "gameplay/game_reports.h"
#include "utils/my_utils.h"
#include "utils/simple_log.h"

namespace ink {

double GameTime::RealtimeNow() {
  // The clock itself, not Time::realtimeSinceStartup: the hooks arrive
  // before the frame that reads the clock, and that frame's figures would
  // still be those of the frame before the app went away.
  return world().clock().now();
}

double GameTime::GetTimePlay() {
  const double total = GamePlayerPrefs::GetDouble(GamePlayerPrefs::ALL_TIME_PLAY, 0);
  // "nan", "inf" or a negative total cannot have been a sum of stretches.
  return std::isfinite(total) && total > 0 ? total : 0;
}

void GameTime::LogTimeStart() {
  const double now = MyUtils::GetCurrentTimeInSeconds();
  GamePlayerPrefs::SetDouble(GamePlayerPrefs::SESSION_START_TIME, now);
  if (GamePlayerPrefs::GetInt(GamePlayerPrefs::IS_FIRST_OPEN, 0) == 0) {
    GamePlayerPrefs::SetDouble(GamePlayerPrefs::FIRST_OPEN_TIME, now);
    GamePlayerPrefs::SetInt(GamePlayerPrefs::IS_FIRST_OPEN, 1);
  }
  time_check = RealtimeNow();
  m_InForeground = true;
  GameReports::Send(GameReports::LogProperty_TimePlayed, &GameLog::LogProperty_TimePlayed,
                    static_cast<float>(GetTimePlay()));
}

void GameTime::UpdateTimePlay() {
  double total = GetTimePlay();
  const double now = RealtimeNow();
  if (m_InForeground && now > time_check) total += now - time_check;
  time_check = now;
  GamePlayerPrefs::SetDouble(GamePlayerPrefs::ALL_TIME_PLAY, total);
  GameReports::Send(GameReports::LogProperty_TimePlayed, &GameLog::LogProperty_TimePlayed, static_cast<float>(total));
  SimpleLog::Log("New time play: " + ToLogText(total));
}

void GameTime::onApplicationPause(bool paused) {
  if (paused) {
    UpdateTimePlay();
    m_InForeground = false;
  } else if (!m_InForeground) {
    time_check = RealtimeNow();
    m_InForeground = true;
  }
}

void GameTime::onApplicationQuit() {
  UpdateTimePlay();
  m_InForeground = false;
}

void RegisterGameTime(engine::ComponentRegistry& registry) { registry.add<GameTime>("GameTime"); }

}  // namespace ink
