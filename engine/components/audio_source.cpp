#include "engine/components/audio_source.h"

#include <algorithm>

#include "engine/base/console.h"
#include "engine/core/resources.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"

namespace engine {

std::shared_ptr<const AudioClip> AudioSource::resolveClip(const std::string& path) const {
  AudioDevice* device = world().service<AudioDevice>();
  if (!device || path.empty()) return nullptr;
  auto file = world().resources().resolve(path, {".wav", ".ogg", ""});
  if (!file) {
    console::warning("AudioSource: no audio clip at '" + path + "'");
    return nullptr;
  }
  return device->loadClip(*file);
}

void AudioSource::awake() {
  if (playOnAwake) play();
}

void AudioSource::play() {
  AudioDevice* device = world().service<AudioDevice>();
  if (!device) return;
  if (voice_ != kNoVoice) device->stop(voice_);
  voice_ = kNoVoice;
  if (auto c = resolveClip(clip)) voice_ = device->play(c, std::clamp(volume, 0.0f, 1.0f), loop);
}

void AudioSource::playOneShot(const std::string& clipPath, float volumeScale) {
  AudioDevice* device = world().service<AudioDevice>();
  if (!device) return;
  if (auto c = resolveClip(clipPath)) device->play(c, std::clamp(volume * volumeScale, 0.0f, 1.0f), false);
}

void AudioSource::stop() {
  if (AudioDevice* device = world().service<AudioDevice>(); device && voice_ != kNoVoice) device->stop(voice_);
  voice_ = kNoVoice;
}

bool AudioSource::isPlaying() const {
  AudioDevice* device = world().service<AudioDevice>();
  return device && voice_ != kNoVoice && device->isPlaying(voice_);
}

void AudioSource::setVolume(float v) {
  volume = std::clamp(v, 0.0f, 1.0f);
  if (AudioDevice* device = world().service<AudioDevice>(); device && voice_ != kNoVoice) device->setVolume(voice_, volume);
}

double AudioSource::clipLength() const {
  auto c = resolveClip(clip);
  return c ? c->length() : 0.0;
}

void AudioSource::onDisable() { stop(); }
void AudioSource::onDestroy() { stop(); }

void registerAudioSource(ComponentRegistry& r) {
  r.add<AudioSource>("AudioSource")
      .field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake);
}

}  // namespace engine
