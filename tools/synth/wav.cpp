/*
 * Turns 16-bit samples into WAV bytes and back, and moves byte vectors to and from disk. Encoding
 * appends the fields in file order through the put helpers. Decoding walks the chunks with a
 * moving offset and reads fields through the get helpers, which check no bounds, so decodeWav has
 * to test lengths before it calls them. A fmt chunk must come before data, because the channel
 * count decides what a whole frame is.
 */
#include "tools/synth/wav.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace ink::synth {

namespace {

void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// Low byte first: 44100 is 0xAC44 and comes out as 44 AC 00 00.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>((v >> shift) & 0xFF));
}

// The array reference accepts only char arrays of five, so a literal of another length does not
// compile; its closing null is not written.
void putTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

uint16_t get16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
  // Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 would not
  // fit a signed int.
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

bool tagIs(const std::vector<uint8_t>& b, size_t at, const char* tag) {
  return std::memcmp(b.data() + at, tag, 4) == 0;
}

std::optional<WavClip> fail(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}

}  // namespace

std::vector<uint8_t> encodeWav(const WavClip& clip) {
  const uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
  const uint16_t channels = static_cast<uint16_t>(clip.channels);
  const uint32_t rate = static_cast<uint32_t>(clip.sampleRate);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  putTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field, hence 44 - 8 = 36 plus the samples: three
  // samples give 42 in a file of 50 bytes.
  put32(out, 36 + dataBytes);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, channels);
  put32(out, rate);
  put32(out, rate * channels * 2);                 // bytes per second
  put16(out, static_cast<uint16_t>(channels * 2));  // bytes per frame
  put16(out, 16);                                  // bits per sample
  putTag(out, "data");
  put32(out, dataBytes);
  for (int16_t s : clip.samples) put16(out, static_cast<uint16_t>(s));
  return out;
}

std::optional<WavClip> decodeWav(const std::vector<uint8_t>& bytes, std::string* error) {
  if (bytes.size() < 12 || !tagIs(bytes, 0, "RIFF") || !tagIs(bytes, 8, "WAVE")) {
    return fail(error, "not a RIFF/WAVE file");
  }
  // Added in 64 bits, because a size near the 32-bit limit would wrap. Bytes after the RIFF chunk
  // also fail this test.
  if (static_cast<uint64_t>(get32(bytes, 4)) + 8 != bytes.size()) {
    return fail(error, "RIFF size does not match the file size");
  }
  bool haveFormat = false;
  WavClip clip;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint32_t size = get32(bytes, at + 4);
    const size_t body = at + 8;
    // The loop condition keeps body within the file, so this subtraction cannot wrap.
    if (size > bytes.size() - body) return fail(error, "chunk runs past the end of the file");
    if (tagIs(bytes, at, "fmt ")) {
      if (size < 16) return fail(error, "short fmt chunk");
      const uint16_t format = get16(bytes, body);
      const uint16_t channels = get16(bytes, body + 2);
      const uint32_t rate = get32(bytes, body + 4);
      const uint32_t byteRate = get32(bytes, body + 8);
      const uint16_t blockAlign = get16(bytes, body + 12);
      const uint16_t bits = get16(bytes, body + 14);
      if (format != 1 || bits != 16) return fail(error, "not 16-bit PCM");
      if (channels == 0 || rate == 0) return fail(error, "no channels or no sample rate");
      // For mono at 44100 the block must be 2 and the byte rate 88200.
      if (blockAlign != channels * 2 || byteRate != rate * blockAlign) {
        return fail(error, "inconsistent byte rate or block alignment");
      }
      clip.channels = channels;
      clip.sampleRate = static_cast<int>(rate);
      haveFormat = true;
    } else if (tagIs(bytes, at, "data")) {
      if (!haveFormat) return fail(error, "data before fmt");
      // haveFormat guarantees a channel count above 0 here, so the divisor is not zero. In stereo,
      // 8 bytes pass as two frames and 6 are refused.
      if (size % (2u * static_cast<uint32_t>(clip.channels)) != 0) {
        return fail(error, "data is not whole frames");
      }
      clip.samples.resize(size / 2);
      for (size_t i = 0; i < clip.samples.size(); ++i) {
        clip.samples[i] = static_cast<int16_t>(get16(bytes, body + 2 * i));
      }
      return clip;
    }
    // A chunk of 5 bytes is followed by one pad byte that its size does not count.
    at = body + size + (size & 1u);  // chunks are padded to even sizes
  }
  return fail(error, "no data chunk");
}

bool writeFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes, std::string* error) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    if (error) *error = "cannot create " + file.parent_path().string() + ": " + ec.message();
    return false;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write error shows in the test below, as does a failed
  // open.
  out.close();
  if (!out) {
    if (error) *error = "cannot write " + file.string();
    return false;
  }
  return true;
}

std::optional<std::vector<uint8_t>> readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace ink::synth
