#pragma once
// An audio source on a scene object: a clip (resource path, WAV or OGG),
// a volume, a loop flag. Plays through the World's AudioDevice service
// (set by the Engine); without one it keeps its state but makes no sound.
// Stops when disabled or destroyed. isPlaying() follows the device.

#include <memory>
#include <string>

#include "engine/audio/audio_device.h"
#include "engine/core/component.h"

namespace engine {

class ComponentRegistry;

class AudioSource : public Component {
 public:
  std::string_view typeName() const override { return "AudioSource"; }
  std::string clip;  // resource path, such as "Audio/UI/click"
  float volume = 1;
  bool loop = false;
  bool playOnAwake = false;

  // Plays the clip from the start (stopping what this source played).
  void play();
  // Plays a clip once, on top of whatever plays.
  void playOneShot(const std::string& clipPath, float volumeScale = 1);
  void stop();
  bool isPlaying() const;
  void setVolume(float v);
  // Length of the current clip in seconds, 0 when there is none.
  double clipLength() const;

 protected:
  void awake() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  std::shared_ptr<const AudioClip> resolveClip(const std::string& path) const;
  VoiceId voice_ = kNoVoice;
};

void registerAudioSource(ComponentRegistry& registry);

}  // namespace engine
