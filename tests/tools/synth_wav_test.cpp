// The WAV writer and reader, checked field by field and against the
// engine's own (SDL's) reading of the file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/audio/audio_clip.h"
#include "tools/synth/wav.h"

namespace {

using namespace ink::synth;

// Builds the value from single bytes, lowest first, so the result does not depend on the host's
// byte order. The top byte is cast before its shift because a byte of 0x80 or more, promoted to
// int, would run into the sign bit. There is no bounds check: at + 3 must lie inside the vector.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
// Chunk names are four characters with no terminator, so the length comes from the iterator range.
std::string tag(const std::vector<uint8_t>& b, size_t at) { return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4); }

// Three stereo frames, 12 bytes of data. Both int16 extremes and odd negatives are in it, so a
// lost sign or swapped byte shows.
WavClip stereoSample() {
  WavClip clip;
  clip.sampleRate = 22050;
  clip.channels = 2;
  clip.samples = {0, -1, 32767, -32768, 1234, -4321};
  return clip;
}

TEST(SynthWav, HeaderIsCanonicalLittleEndianPcm) {
  const std::vector<uint8_t> bytes = encodeWav(stereoSample());
  // An assertion, not an expectation, because the reads below index without checking the size.
  ASSERT_EQ(bytes.size(), 44u + 12u);
  EXPECT_EQ(tag(bytes, 0), "RIFF");
  // The RIFF size leaves out the tag and the size field itself: 56 - 8 = 48.
  EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(tag(bytes, 8), "WAVE");
  EXPECT_EQ(tag(bytes, 12), "fmt ");
  EXPECT_EQ(le32(bytes, 16), 16u);
  EXPECT_EQ(le16(bytes, 20), 1u);      // PCM
  EXPECT_EQ(le16(bytes, 22), 2u);      // channels
  EXPECT_EQ(le32(bytes, 24), 22050u);  // frames per second
  // Bytes per second: 22050 frames of 2 channels at 2 bytes each, 88200.
  EXPECT_EQ(le32(bytes, 28), 22050u * 4u);
  EXPECT_EQ(le16(bytes, 32), 4u);      // bytes per frame
  EXPECT_EQ(le16(bytes, 34), 16u);     // bits
  EXPECT_EQ(tag(bytes, 36), "data");
  EXPECT_EQ(le32(bytes, 40), 12u);
  // Samples start at byte 44, so the third one (32767) sits at 44 + 2 * 2 = 48 and -32768 follows
  // at 50.
  EXPECT_EQ(le16(bytes, 48), 0x7FFFu);
  EXPECT_EQ(le16(bytes, 50), 0x8000u);

  const auto back = decodeWav(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->sampleRate, 22050);
  EXPECT_EQ(back->channels, 2);
  EXPECT_EQ(back->samples, stereoSample().samples);
  EXPECT_EQ(back->frames(), 3u);
}

TEST(SynthWav, DecoderSkipsUnknownChunksAndRejectsBrokenFiles) {
  const std::vector<uint8_t> good = encodeWav(stereoSample());

  // A LIST chunk of odd size (padded) between fmt and data is skipped.
  std::vector<uint8_t> withList(good.begin(), good.begin() + 36);
  for (char c : std::string("LIST")) withList.push_back(static_cast<uint8_t>(c));
  // The length field says 3, little-endian; the last 0 is the pad byte, which the length does not
  // count. A decoder that ignores the padding would look for the data chunk one byte early.
  for (int b : {3, 0, 0, 0, int{'a'}, int{'b'}, int{'c'}, 0}) withList.push_back(static_cast<uint8_t>(b));
  withList.insert(withList.end(), good.begin() + 36, good.end());
  const uint32_t riff = static_cast<uint32_t>(withList.size() - 8);
  // The added chunk takes 12 bytes, so the RIFF size must grow from 48 to 60 to keep the file
  // consistent.
  for (int i = 0; i < 4; ++i) withList[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(riff >> (8 * i));
  const auto listed = decodeWav(withList);
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->samples, stereoSample().samples);

  struct Broken {
    const char* why;
    std::vector<uint8_t> bytes;
  };
  std::vector<Broken> cases;
  cases.push_back({"empty", {}});
  // The header still announces 12 data bytes, but only 10 are left.
  cases.push_back({"truncated data", std::vector<uint8_t>(good.begin(), good.end() - 2)});
  auto eightBit = good;
  eightBit[34] = 8;
  cases.push_back({"8-bit", eightBit});
  auto notWave = good;
  notWave[8] = 'X';
  cases.push_back({"not WAVE", notWave});
  auto halfFrame = good;
  halfFrame[40] = 10;  // 10 bytes is 2.5 stereo frames
  halfFrame.resize(44 + 10);
  // The RIFF size is corrected too (54 - 8 = 46, which fits one byte), so the half frame is the
  // fault under test.
  halfFrame[4] = static_cast<uint8_t>(halfFrame.size() - 8);
  cases.push_back({"partial frame", halfFrame});
  auto noData = std::vector<uint8_t>(good.begin(), good.begin() + 36);
  noData[4] = 28;
  cases.push_back({"no data chunk", noData});
  for (const Broken& c : cases) {
    // Fresh for each case, so a message left by an earlier one cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(decodeWav(c.bytes, &error)) << c.why;
    EXPECT_FALSE(error.empty()) << c.why;
  }
}

TEST(SynthWav, EngineReadsWrittenFiles) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("inktrail-synth-wav-" + std::to_string(::getpid()));
  // The folder "nested" does not exist yet, so writeFile has to create the parents as well.
  const auto file = dir / "nested" / "tone.wav";
  WavClip clip;
  clip.sampleRate = 44100;
  clip.samples.assign(44100 / 2, 0);
  // A ramp from 0 to 4950 that restarts every 100 samples, well within int16.
  for (size_t i = 0; i < clip.samples.size(); ++i) clip.samples[i] = static_cast<int16_t>((i % 100) * 50);
  std::string error;
  ASSERT_TRUE(writeFile(file, encodeWav(clip), &error)) << error;

  const auto info = engine::probeAudioFile(file, &error);
  ASSERT_TRUE(info) << error;
  EXPECT_EQ(info->format, engine::AudioFormat::Wav);
  EXPECT_EQ(info->frequency, 44100);
  EXPECT_EQ(info->channels, 1);
  EXPECT_EQ(info->frames, 22050u);
  const auto bytes = readFile(file);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, encodeWav(clip));
  std::filesystem::remove_all(dir);
}

}  // namespace
