#pragma once
// LevelBench: a headless engine for working on one level asset outside the
// game — the game's component types registered, the tunables at their
// defaults, a temporary data folder, a virtual clock, and either the
// LevelPreview-like scene the options name or a bare main camera as the
// game's (orthographic size 5.68).
//
//   LevelBench bench({.resources = dir});
//   LevelTryout* t = bench.Play(12);        // LV_12 loaded and started
//   bench.DrawStroke(FingerStroke(...));   // through the real stroke component
//   t->IsWon();
//
// One bench (one Engine) at a time; main thread only. The screen may be
// tiny, or not drawn at all: touches are placed in floating-point pixels
// and turned back into world positions by the camera, so the stroke sees
// the positions asked for, up to rounding.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/engine.h"
#include "engine/base/math.h"

namespace ink {
class LevelTryout;
}

namespace ink::levels {

struct BenchOptions {
  std::filesystem::path resources;
  int screenWidth = 72;   // pixels; portrait like the phones
  int screenHeight = 128;
  double frameDt = 1.0 / 60.0;  // seconds per frame of the virtual clock
  std::string scene;            // empty: a bare main camera
  // False: frames are not drawn (checks only need the world to run).
  bool render = true;

  // The defaults with this resources folder.
  static BenchOptions In(std::filesystem::path folder) {
    BenchOptions o;
    o.resources = std::move(folder);
    return o;
  }
};

class LevelBench {
 public:
  explicit LevelBench(const BenchOptions& options);
  ~LevelBench();
  LevelBench(const LevelBench&) = delete;
  LevelBench& operator=(const LevelBench&) = delete;

  engine::Engine& GetEngine() { return *engine_; }
  engine::World& GetWorld() { return engine_->world(); }

  void RunFrames(int n);
  void RunFor(double seconds);
  // Stops or resumes drawing the frames (the world runs either way).
  void SetDrawing(bool on);

  // True when "Levels/LV_<n>" is a file of the resources folder.
  bool HasLevelFile(int n);
  // A LevelTryout playing asset n (title: the scene's "Title" text when
  // there is one), after the frame that starts it. Its Level() is null
  // when the asset does not load.
  LevelTryout* Play(int n);
  // A finger through `samples`: down on the first, one move per frame, up
  // on the last, then the frame that judges the stroke.
  void DrawStroke(const std::vector<engine::Vec2>& samples);

 private:
  std::filesystem::path data_;
  std::unique_ptr<engine::Engine> engine_;
  std::vector<std::function<void()>> paused_;  // the render hooks while not drawing
};

}  // namespace ink::levels
