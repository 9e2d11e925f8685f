/*
 * Supplies a World on a clock that tests step themselves, along with throwaway folders and small
 * file helpers. The fixture boots a World over two temporary folders, and running frames feeds any
 * script and then steps it. A restart swaps in a new World over the same folders, so files last
 * while live objects do not.
 */
#include "tests/support/world_fixture.h"

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace test {

TempDir::TempDir(const std::string& tag) {
  static std::atomic<int> counter{0};
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          (tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(rd() % 100000));
  // Clears whatever an earlier process may have left under the same name, so the folder starts
  // empty.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

void writeFile(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string silentWav(uint32_t frames, uint32_t rate) {
  const uint32_t dataBytes = frames * 2;
  std::string s;
  // Writes the low byte first whatever the host's byte order, as WAV requires.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&](uint16_t v) {
    for (int i = 0; i < 2; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  s += "RIFF";
  // This size leaves out the first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for the
  // data header make 36. With 100 frames the field holds 236 and the string is 244 bytes long.
  u32(36 + dataBytes);
  s += "WAVEfmt ";
  u32(16);
  u16(1);         // PCM
  u16(1);         // one channel
  u32(rate);
  u32(rate * 2);  // bytes per second
  u16(2);         // bytes per frame
  u16(16);        // bits per sample
  s += "data";
  u32(dataBytes);
  s.append(dataBytes, '\0');
  return s;
}

WorldFixture::WorldFixture() {
  engine::console::setEchoToStderr(false);
  boot();
}

WorldFixture::~WorldFixture() {
  world_.reset();
  engine::console::setEchoToStderr(true);
}

void WorldFixture::boot() {
  auto clock = std::make_unique<engine::VirtualClock>(kStep);
  // Taken before the move below hands the clock over; it is valid only as long as this World
  // lives, and each boot renews it.
  clock_ = clock.get();
  engine::WorldConfig cfg;
  cfg.dataFolder = data_.path();
  cfg.resourcesFolder = resources_.path();
  cfg.clock = std::move(clock);
  world_ = std::make_unique<engine::World>(std::move(cfg));
}

void WorldFixture::restart() {
  world_.reset();
  boot();
}

void WorldFixture::runFrames(int n) {
  for (int i = 0; i < n; ++i) {
    // Fed before the step, so the input is there for the frame about to run.
    if (script_) script_->feed(*world_);
    world_->step();
  }
}

void WorldFixture::runFor(double seconds) {
  // The small slack absorbs rounding in the clock's sum: 0.1 s should take 6 frames, and a total a
  // hair short of 0.1 must not add a seventh.
  const double end = clock_->now() + seconds - 1e-9;
  while (clock_->now() < end) runFrames(1);
}

void WorldFixture::addResource(const std::string& relativePath, const std::string& text) {
  writeFile(resources_.path() / relativePath, text);
}

void WorldFixture::setScript(const std::string& jsonLines) {
  std::string error;
  script_ = engine::InputScript::parse(jsonLines, &error);
  ASSERT_TRUE(script_) << error;
}

void WorldFixture::touchDown(float x, float y, int id) {
  world_->input().push({engine::InputEvent::Kind::Down, id, {x, y}});
}
void WorldFixture::touchMove(float x, float y, int id) {
  world_->input().push({engine::InputEvent::Kind::Move, id, {x, y}});
}
void WorldFixture::touchUp(float x, float y, int id) {
  world_->input().push({engine::InputEvent::Kind::Up, id, {x, y}});
}

}  // namespace test
