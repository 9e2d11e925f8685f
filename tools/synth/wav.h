#pragma once
// 16-bit PCM WAV files: encode to bytes, decode from bytes, write to disk.
//
// The encoder writes the canonical 44-byte header (RIFF/WAVE, a 16-byte
// "fmt " chunk with format 1, then "data"), all fields little-endian
// whatever the host. The decoder accepts any RIFF/WAVE that holds 16-bit
// PCM, skipping chunks it does not know.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ink::synth {

struct WavClip {
  int sampleRate = 44100;
  int channels = 1;
  std::vector<int16_t> samples;  // interleaved when channels > 1

  uint64_t frames() const {
    return channels > 0 ? samples.size() / static_cast<uint64_t>(channels) : 0;
  }
  double seconds() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
};

std::vector<uint8_t> encodeWav(const WavClip& clip);

// Answers nullopt, and why in `error` when given, for anything that is not
// a well-formed 16-bit PCM WAV.
std::optional<WavClip> decodeWav(const std::vector<uint8_t>& bytes, std::string* error = nullptr);

// Writes `bytes` to `file`, creating its folder; false (and why) on failure.
bool writeFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes,
               std::string* error = nullptr);
std::optional<std::vector<uint8_t>> readFile(const std::filesystem::path& file);

}  // namespace ink::synth
