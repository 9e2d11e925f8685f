/*
 * Turns resource paths into loaded clips and clips back into paths. AudioClipRef::get() remembers
 * the result for the current path, failures included, and LoadClipQuietly() does the lookup behind
 * it; ClipResourceFile() works purely on path text, relative to the resources root.
 */
#include "sound/audio_clip_ref.h"

#include <filesystem>

#include "engine/audio/audio_device.h"
#include "engine/base/console.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"

namespace ink {

std::shared_ptr<const engine::AudioClip> LoadClipQuietly(const std::string& resourcePath) {
  engine::World* w = engine::World::current();
  if (!w || resourcePath.empty()) return nullptr;
  engine::AudioDevice* device = w->service<engine::AudioDevice>();
  if (!device) return nullptr;
  auto file = w->resources().resolve(resourcePath, {".wav", ".ogg"});
  if (!file) return nullptr;
  return device->loadClip(*file);
}

std::string ClipResourceFile(const engine::AudioClip& clip) {
  engine::World* w = engine::World::current();
  if (!w) return {};
  std::filesystem::path root = w->resources().root().lexically_normal();
  if (!root.has_filename()) root = root.parent_path();  // "res/" -> "res"
  const std::filesystem::path rel = std::filesystem::path(clip.path()).lexically_relative(root);
  // With root "res", "res/Audio/UI/click.wav" becomes "Audio/UI/click.wav", while "other/a.wav"
  // becomes "../other/a.wav" and is refused.
  if (rel.empty() || rel.is_absolute() || *rel.begin() == "..") return {};
  return rel.generic_string();
}

std::shared_ptr<const engine::AudioClip> AudioClipRef::get() const {
  if (loaded_ && loadedPath_ == path) return clip_;
  clip_.reset();
  loaded_ = false;
  // Returns with loaded_ still false, so a call made before a World exists does not count as a
  // failed lookup and a later one tries again.
  if (path.empty() || !engine::World::current()) return nullptr;
  loaded_ = true;
  loadedPath_ = path;
  clip_ = LoadClipQuietly(path);
  if (!clip_) engine::console::warning("AudioClipRef: no audio clip at '" + path + "'");
  return clip_;
}

void AudioClipRef::set(std::shared_ptr<const engine::AudioClip> clip, std::string resourcePath) {
  clip_ = std::move(clip);
  path = std::move(resourcePath);
  // Matching the two paths makes get() return this clip without a lookup.
  loadedPath_ = path;
  loaded_ = true;
}

void AudioClipRef::reset() {
  path.clear();
  clip_.reset();
  loadedPath_.clear();
  loaded_ = false;
}

}  // namespace ink
