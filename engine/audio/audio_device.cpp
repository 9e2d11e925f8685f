/*
 * Both backends share one set of books: voices_ holds what plays, and channels_ holds the voice id
 * occupying each mixer channel, so the two must change together. play() resolves the clip, claims
 * a free channel and registers a voice; update() advances positions and retires finished voices.
 * The real backend adds mixer calls to these steps and lets the mixer decide when a one-shot is
 * over, while the silent one decides by position. Clips are cached by normalised path, failures
 * included.
 */
#include "engine/audio/audio_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/console.h"

namespace engine {

std::string_view toString(AudioBackend backend) {
  switch (backend) {
    case AudioBackend::Real: return "real";
    case AudioBackend::Silent: return "silent";
  }
  return "silent";
}

namespace {

// "a/./b.wav" and "a/b.wav" share one key. The work is purely textual, so symbolic links aren't
// resolved and relative paths stay relative.
std::string clipKey(const std::filesystem::path& path) {
  return path.lexically_normal().generic_string();
}

float clampVolume(float v) {
  if (!(v > 0)) return 0;  // negative and NaN
  return v > 1 ? 1 : v;
}

void warnNotLoaded(const std::string& path, const std::string& why) {
  console::warning("Audio clip not loaded: " + path + " (" + why + ")");
}

}  // namespace

SoundOutputProbe SoundOutputProbe::fromEnvironment() {
  SoundOutputProbe p;
  auto env = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  p.audioDriver = env("SDL_AUDIODRIVER");
  p.pulseServer = env("PULSE_SERVER");
  p.runtimeDir = env("XDG_RUNTIME_DIR");
  return p;
}

// The first hit wins: an explicit driver or server setting is accepted without checking that it
// works, then come the server sockets, then the ALSA devices. The error_code overloads make a
// missing directory count as nothing found.
std::string SoundOutputProbe::find() const {
  if (!audioDriver.empty()) return "SDL_AUDIODRIVER=" + audioDriver;
  if (!pulseServer.empty()) return "PulseAudio server " + pulseServer;
  std::error_code ec;
  if (!runtimeDir.empty()) {
    if (std::filesystem::exists(runtimeDir / "pulse" / "native", ec)) return "PulseAudio server";
    if (std::filesystem::exists(runtimeDir / "pipewire-0", ec)) return "PipeWire server";
  }
  for (std::filesystem::directory_iterator it(devSnd, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // "pcmC0D0p" passes, while the capture device "pcmC0D0c" fails on its last letter.
    if (name.rfind("pcmC", 0) == 0 && name.size() > 4 && name.back() == 'p') return "ALSA device " + name;
  }
  return "";
}

namespace {
AudioDevice::Options OptionsFor(AudioBackend backend) {
  AudioDevice::Options options;
  options.backend = backend;
  return options;
}
}  // namespace

AudioDevice::AudioDevice(AudioBackend backend) : AudioDevice(OptionsFor(backend)) {}

AudioDevice::AudioDevice(const Options& options) {
  // At least one channel, which also keeps the bounds of the clamp below in order.
  maxChannels_ = std::max(1, options.maxChannels);
  if (options.backend == AudioBackend::Real &&
      options.probe.value_or(SoundOutputProbe::fromEnvironment()).find().empty()) {
    console::info("Audio: no sound device (no PulseAudio or PipeWire server, no ALSA playback device); "
                  "sounds play silently");
  } else if (options.backend == AudioBackend::Real) {
    if (openReal(options)) {
      // backend_ starts as Silent and changes only after a successful open, so the destructor
      // never closes output this device didn't open.
      backend_ = AudioBackend::Real;
    } else {
      console::warning("Audio: no output device, sounds play silently");
    }
  }
  const int initial = std::clamp(options.initialChannels, 1, maxChannels_);
  // The mixer and channels_ need equal sizes, because an index into one is used directly as a
  // channel of the other.
  if (backend_ == AudioBackend::Real) Mix_AllocateChannels(initial);
  channels_.assign(static_cast<size_t>(initial), kNoVoice);
}

AudioDevice::~AudioDevice() {
  if (backend_ == AudioBackend::Real) closeReal();
}

bool AudioDevice::openReal(const Options& options) {
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  // A nonzero answer means output is already open. Asking before initialising SDL audio means this
  // refusal has nothing to undo.
  if (Mix_QuerySpec(&frequency, &format, &channels) != 0) {
    console::warning("Audio: SDL_mixer output is already open in this process");
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    console::warning(std::string("Audio: SDL audio unavailable: ") + SDL_GetError());
    return false;
  }
  if (Mix_OpenAudio(options.frequency, MIX_DEFAULT_FORMAT, 2, options.bufferFrames) != 0) {
    console::warning(std::string("Audio: cannot open the output device: ") + Mix_GetError());
    // Balances the SDL_InitSubSystem above, which counts its users.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // The device may open with a rate or channel count other than requested. Clip lengths are
  // computed from these actual values.
  Mix_QuerySpec(&frequency, &format, &channels);
  outFrequency_ = frequency;
  outFrameBytes_ = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
  const char* driver = SDL_GetCurrentAudioDriver();
  console::info("Audio: " + std::string(driver ? driver : "?") + " output, " +
                std::to_string(frequency) + " Hz, " + std::to_string(channels) + " channels");
  return true;
}

// The order matters: playback halts before samples are freed, and samples are freed while the
// mixer is still open. Callers may still share the clips, so the samples are released inside each
// clip instead of waiting for its last owner.
void AudioDevice::closeReal() {
  Mix_HaltChannel(-1);
  voices_.clear();
  std::fill(channels_.begin(), channels_.end(), kNoVoice);
  for (auto& [key, clip] : clips_) {
    if (clip) clip->chunk_.reset();
  }
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<const AudioClip> AudioDevice::loadClip(const std::filesystem::path& path) {
  const std::string key = clipKey(path);
  // A cached null counts as a hit, so a path that failed is neither read nor warned about again.
  if (auto it = clips_.find(key); it != clips_.end()) return it->second;
  std::shared_ptr<AudioClip> clip;
  if (key.empty()) {
    warnNotLoaded(key, "empty path");
  } else if (backend_ == AudioBackend::Real) {
    clip = loadReal(key);
  } else {
    clip = loadSilent(key);
  }
  clips_.emplace(key, clip);
  return clip;
}

std::shared_ptr<AudioClip> AudioDevice::loadSilent(const std::string& key) {
  std::string why;
  const std::optional<AudioFileInfo> info = probeAudioFile(key, &why);
  if (!info) {
    warnNotLoaded(key, why);
    return nullptr;
  }
  // The negated comparison also rejects NaN. Looping voices rely on a positive length, since
  // update() takes the position modulo it.
  if (info->frames == 0 || !(info->seconds > 0)) {
    warnNotLoaded(key, "no samples");
    return nullptr;
  }
  return std::shared_ptr<AudioClip>(new AudioClip(key, info->format, info->seconds));
}

std::shared_ptr<AudioClip> AudioDevice::loadReal(const std::string& key) {
  const std::optional<AudioFormat> format = sniffAudioFormat(key);
  if (!format) {
    std::error_code ec;
    warnNotLoaded(key, std::filesystem::exists(key, ec) ? "not a WAV or OGG Vorbis file"
                                                        : "no such file");
    return nullptr;
  }
  // Has to come before decoding, which would allocate whatever a chunk header claims. An Ogg file
  // passes with an empty answer.
  if (std::string problem = wavStructureProblem(key); !problem.empty()) {
    warnNotLoaded(key, problem);
    return nullptr;
  }
  // The final 1 hands the stream to SDL_mixer, which closes it whether or not decoding succeeds.
  Mix_Chunk* decoded = Mix_LoadWAV_RW(SDL_RWFromFile(key.c_str(), "rb"), 1);
  if (!decoded) {
    warnNotLoaded(key, Mix_GetError());
    return nullptr;
  }
  // Owned from here on, so the early return for an empty clip frees it too.
  std::unique_ptr<Mix_Chunk, AudioClip::ChunkFree> chunk(decoded);
  // The samples are already converted to the output format, so its frame size and rate apply, not
  // the file's. At 4 bytes a frame and 44100 Hz, 352800 bytes are 88200 frames, or 2 seconds.
  const uint64_t frames = chunk->alen / static_cast<uint64_t>(outFrameBytes_);
  if (frames == 0) {
    warnNotLoaded(key, "no samples");
    return nullptr;
  }
  auto clip = std::shared_ptr<AudioClip>(
      new AudioClip(key, *format, static_cast<double>(frames) / outFrequency_));
  clip->chunk_ = std::move(chunk);
  return clip;
}

VoiceId AudioDevice::play(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
  if (!clip) return kNoVoice;
  std::shared_ptr<const AudioClip> source = clip;
  if (backend_ == AudioBackend::Real) {
    // A clip from a silent or closed device has no samples here. Loading by path goes through this
    // device's cache, so source may end up a different object from the one passed in.
    if (!source->hasSamples()) {
      source = loadClip(clip->path());
      if (!source) return kNoVoice;
    }
    // Frees channels whose sounds ended since the last update, so they are reused before the pool
    // grows.
    reapFinished();
  }
  int channel = freeChannel();
  if (channel < 0) {
    if (!growChannels()) {
      console::warning("Audio: all " + std::to_string(channels_.size()) +
                       " channels busy, not playing " + source->path());
      return kNoVoice;
    }
    channel = freeChannel();
  }
  Voice voice;
  // The voice shares ownership of the clip, so the samples outlive the caller's pointer while the
  // mixer reads them.
  voice.clip = source;
  voice.volume = clampVolume(volume);
  voice.loop = loop;
  voice.channel = channel;
  if (backend_ == AudioBackend::Real) {
    applyVolume(voice);  // before the first samples are mixed
    // A loop count of -1 repeats endlessly and 0 plays once. On failure nothing has been
    // registered yet, so the channel stays free and no id is used up.
    if (Mix_PlayChannel(channel, source->chunk_.get(), loop ? -1 : 0) < 0) {
      console::warning("Audio: cannot play " + source->path() + ": " + Mix_GetError());
      return kNoVoice;
    }
  }
  const VoiceId id = nextVoice_++;
  channels_[static_cast<size_t>(channel)] = id;
  voices_.emplace(id, std::move(voice));
  ++playCounts_[source->path()];
  return id;
}

int AudioDevice::freeChannel() {
  for (size_t c = 0; c < channels_.size(); ++c) {
    if (channels_[c] == kNoVoice) return static_cast<int>(c);
  }
  return -1;
}

// Doubles up to the limit: with a maximum of 100, 64 channels grow to 100 and then no further.
// channels_ is resized only after the mixer agrees, and existing voices keep their channel
// numbers.
bool AudioDevice::growChannels() {
  const int count = channelCount();
  if (count >= maxChannels_) return false;
  const int grown = std::min(maxChannels_, count * 2);
  if (backend_ == AudioBackend::Real && Mix_AllocateChannels(grown) != grown) return false;
  channels_.resize(static_cast<size_t>(grown), kNoVoice);
  return true;
}

// Erasing invalidates the iterator, so loops that call this must fetch the next one beforehand.
void AudioDevice::endVoice(std::map<VoiceId, Voice>::iterator it) {
  const int channel = it->second.channel;
  if (backend_ == AudioBackend::Real) Mix_HaltChannel(channel);
  channels_[static_cast<size_t>(channel)] = kNoVoice;
  voices_.erase(it);
}

// A silent voice is busy for as long as it is in voices_, because update() erases it on finishing.
// A real one can finish between updates and linger there, so the queries ask here instead of
// trusting the map.
bool AudioDevice::channelBusy(const Voice& voice) const {
  return backend_ == AudioBackend::Silent || Mix_Playing(voice.channel) != 0;
}

void AudioDevice::reapFinished() {
  for (auto it = voices_.begin(); it != voices_.end();) {
    auto next = std::next(it);
    if (!channelBusy(it->second)) endVoice(it);
    it = next;
  }
}

void AudioDevice::stop(VoiceId voice) {
  if (auto it = voices_.find(voice); it != voices_.end()) endVoice(it);
}

void AudioDevice::stopAll() {
  if (backend_ == AudioBackend::Real) Mix_HaltChannel(-1);
  voices_.clear();
  std::fill(channels_.begin(), channels_.end(), kNoVoice);
}

void AudioDevice::setVolume(VoiceId voice, float volume) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  // Stores the voice's own level without master or mute, so changing either later can recompute
  // the output from it.
  it->second.volume = clampVolume(volume);
  applyVolume(it->second);
}

float AudioDevice::outputVolume(const Voice& voice) const {
  return muted_ ? 0.0f : voice.volume * masterVolume_;
}

void AudioDevice::applyVolume(const Voice& voice) const {
  if (backend_ != AudioBackend::Real) return;
  // Scales to the mixer's integer range, whose maximum is 128: volume 0.5 under master 0.5 gives
  // 32.
  Mix_Volume(voice.channel, static_cast<int>(std::lround(outputVolume(voice) * MIX_MAX_VOLUME)));
}

bool AudioDevice::isPlaying(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it != voices_.end() && channelBusy(it->second);
}

double AudioDevice::position(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it != voices_.end() && channelBusy(it->second) ? it->second.position : 0.0;
}

float AudioDevice::volume(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it != voices_.end() && channelBusy(it->second) ? it->second.volume : 0.0f;
}

void AudioDevice::setMasterVolume(float volume) {
  masterVolume_ = clampVolume(volume);
  for (const auto& [id, voice] : voices_) applyVolume(voice);
}

void AudioDevice::setMuted(bool muted) {
  muted_ = muted;
  for (const auto& [id, voice] : voices_) applyVolume(voice);
}

void AudioDevice::update(double dtSeconds) {
  // A zero or negative step moves no position, yet the real backend still reaps below.
  if (dtSeconds > 0) {
    for (auto it = voices_.begin(); it != voices_.end();) {
      auto next = std::next(it);
      Voice& voice = it->second;
      const double length = voice.clip->length();
      voice.position += dtSeconds;
      if (voice.loop) {
        // A 1.0 s loop at 0.9 s advanced by 0.3 s wraps from 1.2 to 0.2; fmod also handles a step
        // spanning several loops.
        voice.position = std::fmod(voice.position, length);
      } else if (voice.position >= length) {
        // The silent clock is the truth; the real mixer tells by itself.
        if (backend_ == AudioBackend::Silent) {
          endVoice(it);
        } else {
          // Position is held at the end until the mixer reports the channel finished, as its clock
          // and this one can differ.
          voice.position = length;
        }
      }
      it = next;
    }
  }
  if (backend_ == AudioBackend::Real) reapFinished();
}

std::vector<VoiceInfo> AudioDevice::playingVoices() const {
  std::vector<VoiceInfo> out;
  out.reserve(voices_.size());
  // Ids only rise and the map is sorted by id, which gives the order of starting.
  for (const auto& [id, voice] : voices_) {
    if (!channelBusy(voice)) continue;
    out.push_back({id, voice.clip->path(), voice.volume, outputVolume(voice), voice.loop,
                   voice.position, voice.channel});
  }
  return out;
}

int AudioDevice::playCount(const std::filesystem::path& clipPath) const {
  // Normalised the same way as clip paths on loading, so any spelling loadClip treats as equal
  // finds the same count.
  auto it = playCounts_.find(clipKey(clipPath));
  return it == playCounts_.end() ? 0 : it->second;
}

}  // namespace engine
