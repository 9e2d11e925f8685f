#pragma once
// Sound files written by the tests themselves, in a scratch folder.

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine::test {

// A scratch folder under the system temp folder, removed on destruction.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A PCM WAV of `frames` sample frames (8, 16 or 32 bits) holding a quiet tone.
void writeWav(const std::filesystem::path& file, int frequency, int channels, int bits,
              uint32_t frames);
void writeBytes(const std::filesystem::path& file, const std::string& bytes);

// True when this build can encode OGG Vorbis fixtures.
bool canWriteOgg();
// An OGG Vorbis file of `frames` sample frames; false when it cannot.
bool writeOgg(const std::filesystem::path& file, int frequency, int channels, uint32_t frames);

}  // namespace engine::test
