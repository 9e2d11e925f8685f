#pragma once
// A headless Engine reading a resources folder the test writes: the
// project's sound templates plus small silent WAV clips of known lengths at
// the cue table's paths (and a few under "Sound/"), and an empty scene.
// The audio device is the silent one, which keeps exact state.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/settings/game_setting.h"
#include "engine/audio/audio_device.h"
#include "engine/components/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "sound/audio_clip_ref.h"
#include "sound/sound_components.h"
#include "sound/sound_config.h"
#include "sound/sound_manager.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/world_fixture.h"
#include "utils/pooling.h"
#include "utils/utils_components.h"

namespace sound_test {

// A mono 16-bit PCM WAV of silence, `seconds` long.
inline void writeWav(const std::filesystem::path& file, double seconds, uint32_t rate = 8000) {
  std::filesystem::create_directories(file.parent_path());
  const uint32_t frames = static_cast<uint32_t>(seconds * rate + 0.5);
  const uint32_t dataBytes = frames * 2;
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&](uint16_t v) {
    out.put(static_cast<char>(v & 0xFF));
    out.put(static_cast<char>(v >> 8));
  };
  out.write("RIFF", 4);
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  for (uint32_t i = 0; i < frames; ++i) u16(0);
}

// The cue table's clips and the lengths the fixture gives them (seconds).
inline const std::map<std::string, double>& cueClipLengths() {
  static const std::map<std::string, double> lengths = {
      {"Audio/music/ingame", 4.0},    {"Audio/music/home", 5.0},      {"Audio/UI/result_win", 1.5},
      {"Audio/UI/result_lose", 1.25}, {"Audio/UI/clap", 1.0},         {"Audio/UI/click", 0.25},
      {"Audio/UI/tap_to_object", 0.3}, {"Audio/UI/true", 0.75},       {"Audio/UI/appear", 0.5},
      {"Audio/UI/typing", 0.4},       {"Audio/UI/bubble", 0.35},      {"Audio/UI/answer_false", 0.6},
  };
  return lengths;
}

class SoundFixture : public test::EngineFixture {
 protected:
  void SetUp() override {
    const std::filesystem::path project = std::filesystem::path(INK_SOURCE_DIR) / "resources";
    for (const char* t : {"Prefabs/SoundObject.json", "Prefabs/Manager/SoundManager.json",
                          "Prefabs/Manager/SoundConfig.json"}) {
      std::filesystem::create_directories((res_.path() / t).parent_path());
      std::filesystem::copy_file(project / t, res_.path() / t);
    }
    for (const auto& [path, seconds] : cueClipLengths()) writeWav(res_.path() / (path + ".wav"), seconds);
    writeWav(res_.path() / "Sound/beep.wav", 0.2);
    writeWav(res_.path() / "Sound/Voice/hello.wav", 0.8);
    test::writeFile(res_.path() / "Scenes/Empty.json",
                    R"({"format": "inktrail.objects", "version": 1, "roots": [{"name": "Ground"}]})");
    restart();
  }

  // A restart of the app on the same data and resources folders.
  void restart() {
    engine::EngineOptions o = defaultOptions();
    o.resourcesDir = res_.path();
    boot(o);
    ink::RegisterUtilsComponents(world().registry());
    ink::RegisterSettingsComponents(world().registry());
    ink::RegisterSoundComponents(world().registry());
  }

  engine::AudioDevice& audio() { return engine().audio(); }
  const std::filesystem::path& resources() const { return res_.path(); }

  ink::AudioClipPtr clip(const std::string& path) { return ink::LoadClipQuietly(path); }
  std::filesystem::path fileOf(const std::string& path) const { return res_.path() / (path + ".wav"); }
  int plays(const std::string& path) { return audio().playCount(fileOf(path)); }

  // The playing voices of one clip.
  std::vector<engine::VoiceInfo> voicesOf(const std::string& path) {
    std::vector<engine::VoiceInfo> out;
    const std::string file = fileOf(path).lexically_normal().generic_string();
    for (const auto& v : audio().playingVoices()) {
      if (v.clipPath == file) out.push_back(v);
    }
    return out;
  }

  // An object the pool holds idle: inactive, under the pool's container.
  static bool idleInPool(const engine::SceneObject& o, const std::string& pool = "SoundObject") {
    const engine::Transform* container = o.transform().parent();
    return !o.activeSelf() && container && container->gameObject().name() == pool && container->parent() &&
           container->parent()->gameObject().name() == "Pooling";
  }

  std::vector<std::string> consoleLines(engine::LogLevel level) {
    std::vector<std::string> out;
    for (const auto& l : console().lines()) {
      if (l.level == level) out.push_back(l.text);
    }
    return out;
  }

 private:
  test::TempDir res_{"ink-sound-res"};
};

}  // namespace sound_test
