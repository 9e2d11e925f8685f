#pragma once
// A whole headless Engine (renderer, silent audio, tweens, preferences,
// HTTP) on a virtual clock with a temporary data folder, reading the
// project's packaged resources unless a test gives its own folder.

#include <gtest/gtest.h>

#include <memory>

#include "engine/app/engine.h"
#include "tests/support/world_fixture.h"

namespace test {

class EngineFixture : public ::testing::Test {
 protected:
  static constexpr double kStep = 1.0 / 60.0;

  EngineFixture();
  ~EngineFixture() override;

  // Boots (again) with these options; the data folder stays the fixture's.
  void boot(engine::EngineOptions options);
  engine::EngineOptions defaultOptions() const;

  engine::Engine& engine() { return *engine_; }
  engine::World& world() { return engine_->world(); }
  const std::filesystem::path& dataDir() const { return data_.path(); }
  engine::ConsoleCapture& console() { return capture_; }

  void runFrames(int n);
  void runFor(double seconds);
  // Loads a scene and runs the frame that builds it.
  void loadScene(const std::string& name);
  // The screen as last rendered.
  struct Pixel {
    int r, g, b, a;
  };
  Pixel pixelAt(int x, int y);  // screen pixels, bottom-left origin

 private:
  TempDir data_{"ink-engine"};
  engine::ConsoleCapture capture_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace test
