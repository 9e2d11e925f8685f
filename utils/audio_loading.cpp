#include "utils/audio_loading.h"

#include "engine/base/console.h"

#include <string>

#include "engine/audio/audio_device.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "utils/simple_log.h"

namespace ink {

std::shared_ptr<const engine::AudioClip> LoadAudioClip(std::string_view fileName, std::string_view path) {
  std::shared_ptr<const engine::AudioClip> clip;
  if (engine::World* w = engine::World::current()) {
    engine::AudioDevice* device = w->service<engine::AudioDevice>();
    if (device) {
      if (auto file = w->resources().resolve(path, {".wav", ".ogg"})) clip = device->loadClip(*file);
    }
  }
  // A missing clip is a packaging fault: reported on the engine console in
  // every build, not only through the test-build log.
  if (!clip) engine::console::error("Audio missing - " + std::string(fileName) + " - Path: " + std::string(path));
  return clip;
}

}  // namespace ink
