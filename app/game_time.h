#pragma once
// GameTime: stamps the start of every session and keeps the total time the
// player has spent with the app in the foreground.
//
//   GameUtils::CountSession();               // the start-up scene, once per start
//   GameTime::getInstance()->LogTimeStart();
//
// Keys (through GamePlayerPrefs, which saves at once; doubles as decimal text):
//   "time_session_start"  wall-clock seconds since 1970-01-01 UTC of this start
//   "time_first_open"     the same, of the very first start (written once)
//   "is_first_open"       integer, 1 once "time_first_open" is set
//   "all_time_play"       total foreground play time, seconds
//
// Play time. A foreground stretch starts at LogTimeStart and at every
// return from the background (onApplicationPause(false)); it ends when the
// app goes to the background (onApplicationPause(true)) or quits
// (onApplicationQuit). At its end its length is added to "all_time_play",
// which is reported as the user property time_played (GameReports) with the
// debug line "New time play: <total>". Lengths are in real seconds since app
// start, read from the World's clock at the moment of the hook, so the time
// in the background never counts; a quit while in the background adds
// nothing more, and a resume while already in the foreground changes nothing.
//
// Lifetime: one scene object "GameTime", made on first use by getInstance();
// it survives scene loads (SingletonObject). Main thread only; the engine
// calls the hooks on the main thread.

#include <string_view>

#include "utils/singleton_object.h"

namespace engine {
class ComponentRegistry;
}

namespace ink {

class GameTime : public SingletonObject<GameTime> {
 public:
  std::string_view typeName() const override { return "GameTime"; }

  static GameTime* getInstance() { return SingletonObject<GameTime>::getInstance("GameTime"); }

  // Stamps this session's start (and the first open, once), starts the
  // current foreground stretch and reports the stored total as time_played.
  void LogTimeStart();

  // Adds the current foreground stretch to "all_time_play" and reports the
  // new total (the background and quit hooks call it).
  void UpdateTimePlay();

  // The stored play-time total, seconds.
  static double GetTimePlay();

 protected:
  void onApplicationPause(bool paused) override;
  void onApplicationQuit() override;

 private:
  // Real seconds since app start, now.
  double RealtimeNow();

  // Start of the current foreground stretch, real seconds since app start.
  double time_check = 0;
  bool m_InForeground = true;
};

void RegisterGameTime(engine::ComponentRegistry& registry);

}  // namespace ink
