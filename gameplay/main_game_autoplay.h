#pragma once
// MainGameAutoplay: plays the main game as a player would, for long
// headless runs and the performance and durability campaigns
// (`inktrail --autoplay N`).
//
// From the current level on, each level: a short pause, then a finger-like
// stroke through the level's hint points (FingerStroke, with a wobble, one
// sample per frame, as real touches); on some levels (one in four, chosen
// by the level number and the seed) first a stroke that leaves out the
// last point, which the game rejects. It presses the hint button when the
// hint tutorial's overlay asks for it, the OK of a message box, and Next
// when the level-complete popup offers it. Adverts are watched through the
// ad sandbox: headless its player closes them; in a window the autoplay
// presses the close button once it shows.
//
// After each win it writes one line through `m_Out`:
//   "autoplay: level 12 asset LV_12 strokes 2 time 6.4 s"
// (time: the level's time_in_level). After `m_Levels` wins it writes a
// summary with the run's frame times (Engine::frameStats) and asks the
// engine to quit. A level not won within m_LevelTimeout seconds (real
// time), a missing main game, or an error line on the engine console
// during the run fails the run (Engine::fail: exit code 1) and ends it.
//
// It lives on a persistent object of its own; main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/handle.h"
#include "engine/base/math.h"
#include "engine/core/component.h"

namespace engine {
class ConsoleCapture;
}

namespace ink {

class MainGameAutoplay : public engine::Component {
 public:
  MainGameAutoplay();
  ~MainGameAutoplay() override;
  std::string_view typeName() const override { return "MainGameAutoplay"; }

  int m_Levels = 1;                 // wins to play
  uint32_t m_Seed = 1;              // chooses the wobble and the failed strokes
  double m_LevelTimeout = 120;      // real seconds a level may take
  double m_Pause = 0.6;             // real seconds between two actions
  std::function<void(const std::string&)> m_Out;  // default: standard output

  int Wins() const { return m_Wins; }
  bool Finished() const { return m_Finished; }
  // Whether the first stroke of a level misses a point on purpose.
  static bool FailsFirst(int level, uint32_t seed);

 protected:
  void awake() override;
  void update() override;

 private:
  enum class Stage { WaitLevel, Play, Drawing, WaitNext, WaitStart };
  void Print(const std::string& line);
  void Finish(const std::string& failure);
  void Tap(engine::Vec2 screen);
  void PlanStroke(bool fail);
  bool Paused(double now) const { return now < m_NextActionAt; }

  Stage m_Stage = Stage::WaitLevel;
  int m_Wins = 0;
  bool m_Finished = false;
  int m_Level = 0;           // the level being played
  bool m_FailedOnce = false;  // the planned failure of this level is done
  double m_LevelStartedAt = 0;
  double m_NextActionAt = 0;
  double m_StartedAt = -1;
  std::vector<engine::Vec2> m_Samples;  // screen points of the stroke being drawn
  size_t m_Sample = 0;
  std::optional<engine::Vec2> m_PendingUp;
  std::unique_ptr<engine::ConsoleCapture> m_Console;
  std::string m_FirstError;
};

}  // namespace ink
