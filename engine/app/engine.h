#pragma once
// The engine: the composition root that owns the World and the services
// around it (preferences, HTTP, audio, tweens, rendering) and runs the
// frame loop. One Engine runs at a time; Engine::current() answers it while
// it lives.
//
// Each frame: feed scripted input, World::step() (see world.h for the order
// inside), take the screenshots that are due, stop when a limit is reached.
// Tweens and audio advance in the World's "after update" hook; rendering
// happens in its "render" hook.
//
// Threads: everything here is main-thread only. The HTTP client and the
// preference store have worker threads of their own; their results come
// back through the World's main-thread queue.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/app/command_line.h"
#include "engine/app/frame_stats.h"
#include "engine/core/input_script.h"
#include "engine/core/world.h"

namespace engine {

class PrefStore;
class HttpClient;
class AudioDevice;
class TweenService;
class RenderSystem;

// Thrown by the Engine's constructor when another run (of this process or
// another) holds the data folder's preference store: nothing in the folder
// has been touched. The game reports it and exits non-zero.
class DataFolderInUse : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Engine {
 public:
  // Throws DataFolderInUse (see above); otherwise never throws for bad data.
  explicit Engine(EngineOptions options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* current();

  World& world() { return *world_; }
  PrefStore& prefs() { return *prefs_; }
  HttpClient& http() { return *http_; }
  AudioDevice& audio() { return *audio_; }
  TweenService& tweens() { return *tweens_; }
  // Null when no renderer could be made at all.
  RenderSystem* render() { return render_.get(); }
  const EngineOptions& options() const { return options_; }

  // Loads the first scene (options().scene) if one is set; answers false
  // when it is missing.
  bool loadFirstScene();
  // One frame.
  void frame();
  // Frames until quit() or a limit of the options; answers the exit code:
  // 0, 1 when something the options asked for failed during the run (a
  // screenshot that could not be written), 2 without a frame when the
  // start failed (startupError()). On the real clock frames are paced to
  // the display's rate (FramePacer) unless a window's vsync paces them.
  int run();
  // Why the options cannot be carried out (an input script that is
  // missing, a folder or malformed, naming its line; a screenshot that
  // cannot be written where asked), already on the console; empty when
  // the start went well.
  const std::string& startupError() const { return startupError_; }
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // Something the run was asked to do failed (a driver of the game, say):
  // the message goes to the console as an error and run() answers 1.
  void fail(const std::string& message);
  bool failed() const { return failed_; }
  // The wall-clock time of every frame so far.
  const FrameStats& frameStats() const { return frameStats_; }

  // Network reachability also switches the HTTP client.
  void setReachable(bool reachable);

 private:
  void takeDueScreenshots(double now);
  void failStart(const std::string& message);
  double pacingRate() const;

  EngineOptions options_;
  VirtualClock* virtualClock_ = nullptr;  // owned by the World when the clock is virtual
  std::unique_ptr<World> world_;
  std::unique_ptr<PrefStore> prefs_;
  std::unique_ptr<HttpClient> http_;
  std::unique_ptr<AudioDevice> audio_;
  std::unique_ptr<TweenService> tweens_;
  std::unique_ptr<RenderSystem> render_;
  std::optional<InputScript> script_;
  FrameStats frameStats_;
  std::vector<Screenshot> pendingShots_;
  bool quitRequested_ = false;
  bool failed_ = false;
  std::string startupError_;
  Engine* previous_ = nullptr;
};

// `inktrail prefs dump --data-dir DIR`: prints the store as JSON.
int runPrefsDump(const std::filesystem::path& dataDir);

}  // namespace engine
