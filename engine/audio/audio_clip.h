#pragma once
// Audio clips: one sound file (WAV or OGG Vorbis), loaded once per run.
//
// Clips come from AudioDevice::loadClip(path), which caches them by path and
// keeps them for the device's life; callers hold a std::shared_ptr<const
// AudioClip>. A clip loaded by the real backend holds the samples decoded to
// the device's output format; the device frees them when it closes, after
// which the clip keeps its path and length but plays nothing until a device
// loads it again. Clips loaded by the silent backend hold no samples, only
// the length read from the file. Main thread only, like the device.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct Mix_Chunk;

namespace engine {

enum class AudioFormat { Wav, Ogg };

std::string_view toString(AudioFormat format);

// What a sound file holds, read without any SDL audio subsystem.
struct AudioFileInfo {
  AudioFormat format = AudioFormat::Wav;
  int frequency = 0;    // sample frames per second
  int channels = 0;     // 1 mono, 2 stereo
  uint64_t frames = 0;  // sample frames in the whole file
  double seconds = 0;   // frames / frequency
};

// Tells a WAV ("RIFF....WAVE") from an OGG ("OggS") file by its first bytes;
// answers nullopt for anything else or an unreadable file.
std::optional<AudioFormat> sniffAudioFormat(const std::filesystem::path& file);

// The RIFF chunks of a WAV file must lie within the file: SDL's reader
// allocates what a chunk header claims before it reads (a header claiming
// 4 GB asks for 4 GB). Answers why a file is refused, empty when its chunks
// are sound (or it is not a WAV file). Every load checks it first.
std::string wavStructureProblem(const std::filesystem::path& file);

// Reads the format and true length of a WAV (decoded by SDL) or OGG Vorbis
// (read by libvorbisfile) file. Answers nullopt, and why in `error` when
// given, for a missing, unreadable, corrupt or unsupported file.
std::optional<AudioFileInfo> probeAudioFile(const std::filesystem::path& file,
                                            std::string* error = nullptr);

class AudioClip {
 public:
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // The path the clip was loaded from, as cached (lexically normal, '/').
  const std::string& path() const { return path_; }
  AudioFormat format() const { return format_; }
  // Length in seconds, always > 0.
  double length() const { return length_; }
  // True while the clip holds decoded samples for an open real device.
  bool hasSamples() const { return chunk_ != nullptr; }

 private:
  friend class AudioDevice;
  struct ChunkFree {
    void operator()(Mix_Chunk* chunk) const;
  };

  AudioClip(std::string path, AudioFormat format, double length);

  std::string path_;
  AudioFormat format_;
  double length_;
  std::unique_ptr<Mix_Chunk, ChunkFree> chunk_;
};

}  // namespace engine
