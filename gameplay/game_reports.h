#pragma once
// GameReports: what the progression store (GameUtils, GameDataManager) and
// the play-time keeper (GameTime) report to analytics, and the hooks that
// may take those reports instead.
//
// Reports, each sent through the GameLog operation of the same name
// (analytics/game_log.h) unless its hook is set:
//   LogProperty_CurLevel(level)      user property lv_cur, each time "cur_lv" is saved
//   LogProperty_UnlockLevel(level)   user property lv_unlock, each time the unlocked
//                                    level is read and each time a higher one is saved
//   LogProperty_SessionCount(count)  user property session_count, each time it is saved
//   LogProperty_TimePlayed(seconds)  user property time_played (total play time)
//   LogEvent_LevelStart(level)       event lv_start
//   LogEvent_LevelComplete(level, useHint, secondsInLevel, strokes)
//                                    event lv_complete, after the next level was
//                                    stored as unlocked and current
//
// A hook that is set receives its reports instead of GameLog (tests watch
// the reports this way):
//
//   GameReports::LogEvent_LevelStart = [&](int level) { started.push_back(level); };
//
// The hooks are process-wide. Set them for a scope with ScopedGameReports,
// which clears them again at its end; main thread only, like their callers.

#include <functional>

#include "analytics/game_log.h"

namespace ink {

struct GameReports {
  static inline std::function<void(int curLevel)> LogProperty_CurLevel;
  static inline std::function<void(int unlockLevel)> LogProperty_UnlockLevel;
  static inline std::function<void(int sessionCount)> LogProperty_SessionCount;
  static inline std::function<void(float timePlayed)> LogProperty_TimePlayed;
  static inline std::function<void(int curLevel)> LogEvent_LevelStart;
  static inline std::function<void(int curLevel, bool useHint, float timeInGame, int countDraw)> LogEvent_LevelComplete;

  // Clears every hook: reports go to GameLog again.
  static void Reset() {
    LogProperty_CurLevel = nullptr;
    LogProperty_UnlockLevel = nullptr;
    LogProperty_SessionCount = nullptr;
    LogProperty_TimePlayed = nullptr;
    LogEvent_LevelStart = nullptr;
    LogEvent_LevelComplete = nullptr;
  }

  // Hands the report to `hook` when it is set, else to `gameLog`.
  template <class Hook, class GameLogOperation, class... Args>
  static void Send(const Hook& hook, GameLogOperation gameLog, Args... args) {
    if (hook) hook(args...);
    else gameLog(args...);
  }
};

// Clears the hooks for the life of a scope and again at its end.
class ScopedGameReports {
 public:
  ScopedGameReports() { GameReports::Reset(); }
  ~ScopedGameReports() { GameReports::Reset(); }
  ScopedGameReports(const ScopedGameReports&) = delete;
  ScopedGameReports& operator=(const ScopedGameReports&) = delete;
};

}  // namespace ink
