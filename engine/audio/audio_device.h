#pragma once
// The audio device: loads clips and plays them on mixer channels.
//
// Two backends, chosen when the device is created:
//  - Real: SDL audio (SDL_InitSubSystem(SDL_INIT_AUDIO)) and SDL_mixer at
//    44100 Hz stereo. SDL picks the output driver and honours the
//    SDL_AUDIODRIVER environment variable ("dummy" for a driver that plays
//    to nowhere). When no device can be opened — CI and headless runs have
//    none — the device logs a warning and runs the silent backend instead;
//    when there is plainly no sound device at all (SoundOutputProbe below)
//    it does not even try, since the drivers flood standard error then;
//    backend() tells which one runs. Only one real device can be open in a
//    process (SDL_mixer has one output); a second falls back to silent.
//  - Silent: no SDL audio at all. It keeps exactly the state the real one
//    keeps (voices, channels, volumes, positions) on a virtual clock.
//
// Time: the engine calls update(dt) once per frame with the frame's
// unscaled time in seconds. In the silent backend that is the only clock —
// a 1.0 s clip played, then update(0.6), is playing at 0.6 s; after another
// update(0.5) it has finished — so tests see exactly what plays. In the
// real backend playback runs on the wall clock in SDL's audio thread:
// isPlaying() follows Mix_Playing, and position() is the time update() has
// reported since the play (loops wrap, one-shots stop at the clip length).
//
// Voices: each play() answers a fresh VoiceId (never reused; kNoVoice when
// nothing started). A voice ends when it is stopped or a one-shot reaches
// its end; its channel is then free for the next play, and calls with the
// old id are harmless no-ops. Channels start at 32 and double when all are
// busy, up to Options::maxChannels; past that play() warns and answers
// kNoVoice.
//
// Threading: every call on the main thread. The device installs no SDL_mixer
// callbacks, so nothing of it runs on the audio thread.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

enum class AudioBackend { Real, Silent };

std::string_view toString(AudioBackend backend);

// Whether a real output can be there, checked before SDL audio starts: an
// SDL_AUDIODRIVER the user chose, a PulseAudio or PipeWire server, or an
// ALSA playback device.
struct SoundOutputProbe {
  std::string audioDriver;                    // SDL_AUDIODRIVER
  std::string pulseServer;                    // PULSE_SERVER
  std::filesystem::path runtimeDir;           // XDG_RUNTIME_DIR: pulse/native, pipewire-0
  std::filesystem::path devSnd = "/dev/snd";  // ALSA playback devices: pcmC<card>D<device>p

  static SoundOutputProbe fromEnvironment();
  // What was found ("SDL_AUDIODRIVER=dummy", "PulseAudio server", "ALSA
  // device pcmC0D0p", ...), or empty when there is nothing to play on.
  std::string find() const;
};

using VoiceId = uint64_t;
inline constexpr VoiceId kNoVoice = 0;

// One voice as the test query reports it.
struct VoiceInfo {
  VoiceId id = kNoVoice;
  std::string clipPath;
  float volume = 1;     // the voice's own volume, 0..1
  float output = 1;     // what reaches the mix: volume x master, 0 when muted
  bool loop = false;
  double position = 0;  // seconds into the clip
  int channel = -1;     // mixer channel index
};

class AudioDevice {
 public:
  struct Options {
    AudioBackend backend = AudioBackend::Real;
    int frequency = 44100;   // real backend output rate (stereo, 16-bit)
    int bufferFrames = 1024; // real backend mixing buffer
    int initialChannels = 32;
    int maxChannels = 256;
    // Real backend: where to look for a sound device (none: the process's
    // environment and /dev/snd).
    std::optional<SoundOutputProbe> probe;
  };

  explicit AudioDevice(AudioBackend backend = AudioBackend::Real);
  explicit AudioDevice(const Options& options);
  // Stops every voice, frees the samples of every cached clip and closes SDL
  // audio (real backend).
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // The backend that runs (Silent when Real was asked for and failed).
  AudioBackend backend() const { return backend_; }

  // The clip at `path`, loaded on first use and cached for the device's life
  // (paths are compared lexically normalised). A missing, unreadable, empty
  // or non-WAV/OGG file logs a warning once and answers nullptr, also on
  // later calls for the same path.
  std::shared_ptr<const AudioClip> loadClip(const std::filesystem::path& path);
  size_t cachedClipCount() const { return clips_.size(); }

  // Starts the clip from its beginning. volume is clamped to 0..1; loop
  // repeats until stop(). A null clip answers kNoVoice. A clip loaded by an
  // earlier (closed) real device is reloaded here by its path.
  VoiceId play(const std::shared_ptr<const AudioClip>& clip, float volume = 1, bool loop = false);
  void stop(VoiceId voice);
  void stopAll();
  void setVolume(VoiceId voice, float volume);

  bool isPlaying(VoiceId voice) const;
  // Seconds into the clip; 0 for a voice that has ended.
  double position(VoiceId voice) const;
  // The voice's own volume; 0 for a voice that has ended.
  float volume(VoiceId voice) const;

  // Master volume (0..1) and mute scale every voice's output; voices keep
  // playing (and their positions advancing) while muted.
  void setMasterVolume(float volume);
  float masterVolume() const { return masterVolume_; }
  void setMuted(bool muted);
  bool muted() const { return muted_; }

  // Once per frame, main thread, dt = the frame's unscaled seconds (>= 0).
  void update(double dtSeconds);

  // For tests and diagnostics: the playing voices in the order they started,
  // and how many plays were started per clip path since the device opened
  // (stopped and finished plays included; a loop counts once).
  std::vector<VoiceInfo> playingVoices() const;
  int playCount(const std::filesystem::path& clipPath) const;
  int channelCount() const { return static_cast<int>(channels_.size()); }

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    float volume = 1;
    bool loop = false;
    double position = 0;
    int channel = -1;
  };

  bool openReal(const Options& options);
  void closeReal();
  std::shared_ptr<AudioClip> loadReal(const std::string& key);
  std::shared_ptr<AudioClip> loadSilent(const std::string& key);
  // Ends voices whose channel the mixer has finished (real backend).
  void reapFinished();
  int freeChannel();
  bool growChannels();
  void endVoice(std::map<VoiceId, Voice>::iterator it);
  float outputVolume(const Voice& voice) const;
  void applyVolume(const Voice& voice) const;
  bool channelBusy(const Voice& voice) const;

  AudioBackend backend_ = AudioBackend::Silent;
  int maxChannels_ = 256;
  int outFrequency_ = 0;   // real backend output format, for clip lengths
  int outFrameBytes_ = 0;
  float masterVolume_ = 1;
  bool muted_ = false;
  VoiceId nextVoice_ = 1;
  std::unordered_map<std::string, std::shared_ptr<AudioClip>> clips_;  // null: failed to load
  std::map<VoiceId, Voice> voices_;
  std::vector<VoiceId> channels_;  // occupant per mixer channel, kNoVoice when free
  std::unordered_map<std::string, int> playCounts_;
};

}  // namespace engine
