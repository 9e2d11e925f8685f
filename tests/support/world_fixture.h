#pragma once
// A headless World on a virtual clock with a temporary data folder: the
// base of the engine's and the game's tests.
//
//   class MyTest : public test::WorldFixture {};
//   TEST_F(MyTest, Something) {
//     auto& o = world().createObject("thing");
//     runFrames(3);
//     runFor(1.5);            // seconds of real (virtual) time
//   }

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/base/console.h"
#include "engine/core/input_script.h"
#include "engine/core/world.h"

namespace test {

// A fresh, empty folder under the system temp folder, removed at the end.
class TempDir {
 public:
  explicit TempDir(const std::string& tag = "ink");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes a file (creating folders).
void writeFile(const std::filesystem::path& file, const std::string& text);
std::string readFile(const std::filesystem::path& file);
// The bytes of a one-channel 16-bit PCM WAV of `frames` silent frames.
std::string silentWav(uint32_t frames, uint32_t rate = 8000);

class WorldFixture : public ::testing::Test {
 protected:
  static constexpr double kStep = 1.0 / 60.0;

  WorldFixture();
  ~WorldFixture() override;

  engine::World& world() { return *world_; }
  engine::VirtualClock& clock() { return *clock_; }
  const std::filesystem::path& dataDir() const { return data_.path(); }
  const std::filesystem::path& resourcesDir() const { return resources_.path(); }
  engine::ConsoleCapture& console() { return capture_; }

  // Runs frames (feeding scripted input when a script is set).
  void runFrames(int n);
  // Runs frames until `seconds` of virtual real time have passed.
  void runFor(double seconds);
  // Writes a resource file under the fixture's resources folder.
  void addResource(const std::string& relativePath, const std::string& text);
  // Plays scripted input (JSON lines) from now on; times are absolute.
  void setScript(const std::string& jsonLines);

  // Direct touches for the next frame.
  void touchDown(float x, float y, int id = 0);
  void touchMove(float x, float y, int id = 0);
  void touchUp(float x, float y, int id = 0);

  // Rebuilds the World on the same folders (a restart of the app).
  void restart();

 private:
  void boot();
  TempDir data_{"ink-data"};
  TempDir resources_{"ink-res"};
  engine::ConsoleCapture capture_;
  engine::VirtualClock* clock_ = nullptr;  // owned by the World
  std::unique_ptr<engine::World> world_;
  std::optional<engine::InputScript> script_;
};

}  // namespace test
