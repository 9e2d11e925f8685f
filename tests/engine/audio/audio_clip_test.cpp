// Reading sound files and the clip cache, on the silent backend (no SDL audio).
#include "engine/audio/audio_clip.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/audio/audio_device.h"
#include "engine/base/console.h"
#include "tests/engine/audio/audio_test_files.h"

namespace engine {
namespace {

using test::ScratchDir;
using test::writeBytes;
using test::writeWav;

// One sound format to write and read back. The expected length is not stored; the test works it
// out from frames and frequency.
struct WavCase {
  const char* name;
  int frequency;
  int channels;
  int bits;
  uint32_t frames;
};
// GoogleTest finds this overload by argument type and prints the case name where it would
// otherwise dump the raw bytes of the struct.
void PrintTo(const WavCase& c, std::ostream* os) { *os << c.name; }

class WavLength : public ::testing::TestWithParam<WavCase> {};

// Checks the length twice, first from the file probe alone and then through a loaded clip, so a
// failure tells which of the two is wrong.
TEST_P(WavLength, SilentBackendKnowsTheTrueLength) {
  const WavCase& c = GetParam();
  ScratchDir dir;
  writeWav(dir / "clip.wav", c.frequency, c.channels, c.bits, c.frames);
  // Only the frame count and the rate matter, not the byte size: 11025 frames last 1 s at 11025
  // Hz, 0.5 s at 22050 Hz and 0.25 s at 44100 Hz, whatever the channels and bits.
  const double expected = static_cast<double>(c.frames) / c.frequency;

  const std::optional<AudioFileInfo> info = probeAudioFile(dir / "clip.wav");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->format, AudioFormat::Wav);
  EXPECT_EQ(info->frequency, c.frequency);
  EXPECT_EQ(info->channels, c.channels);
  EXPECT_EQ(info->frames, c.frames);
  EXPECT_DOUBLE_EQ(info->seconds, expected);

  AudioDevice device(AudioBackend::Silent);
  auto clip = device.loadClip(dir / "clip.wav");
  ASSERT_TRUE(clip);
  EXPECT_DOUBLE_EQ(clip->length(), expected);
  EXPECT_EQ(clip->format(), AudioFormat::Wav);
  // The silent backend keeps only what the probe found; no decoded sound is held.
  EXPECT_FALSE(clip->hasSamples());
}

INSTANTIATE_TEST_SUITE_P(Formats, WavLength,
                         ::testing::Values(WavCase{"mono8bit11k", 11025, 1, 8, 11025},
                                           WavCase{"stereo16bit22k", 22050, 2, 16, 11025},
                                           WavCase{"mono16bit44k", 44100, 1, 16, 11025},
                                           WavCase{"stereo32bit48k", 48000, 2, 32, 1000}),
                         [](const auto& p) { return std::string(p.param.name); });

// 44100 + 22050 frames at 44100 Hz make 1.5 s. The fixture needs an encoder, so the test is
// skipped, not failed, where the build has none.
TEST(OggLength, SilentBackendReadsTheLengthWithoutDecodingAudio) {
  if (!test::canWriteOgg()) GTEST_SKIP() << "built without libvorbisenc, no OGG fixture";
  ScratchDir dir;
  ASSERT_TRUE(test::writeOgg(dir / "music.ogg", 44100, 2, 44100 + 22050));
  const std::optional<AudioFileInfo> info = probeAudioFile(dir / "music.ogg");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->format, AudioFormat::Ogg);
  EXPECT_EQ(info->channels, 2);
  EXPECT_EQ(info->frames, 44100u + 22050u);
  EXPECT_DOUBLE_EQ(info->seconds, 1.5);

  AudioDevice device(AudioBackend::Silent);
  auto clip = device.loadClip(dir / "music.ogg");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->format(), AudioFormat::Ogg);
  EXPECT_DOUBLE_EQ(clip->length(), 1.5);
}

// The size is stored beside the pointer because the contents hold zero bytes, and a string built
// from the pointer alone would stop at the first one.
struct BadFile {
  const char* name;
  const char* bytes;  // nullptr: no file at all
  size_t size;
};
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class UnloadableClip : public ::testing::TestWithParam<BadFile> {};

// Every kind of bad file must end the same way: a null clip, one warning naming the file, and a
// device that still works.
TEST_P(UnloadableClip, AnswersNullAndWarnsOnce) {
  const BadFile& c = GetParam();
  ScratchDir dir;
  const auto file = dir / "bad.wav";
  if (c.bytes) writeBytes(file, std::string(c.bytes, c.size));

  // The capture has to be in place before the first load, or the warning would go uncounted.
  ConsoleCapture capture;
  AudioDevice device(AudioBackend::Silent);
  EXPECT_EQ(device.loadClip(file), nullptr);
  EXPECT_TRUE(capture.contains(LogLevel::Warning, file.generic_string()));
  // The second load of the same file answers null again but adds no line, so the failure has to be
  // remembered per file.
  EXPECT_EQ(device.loadClip(file), nullptr);
  EXPECT_EQ(capture.count(file.generic_string()), 1u);
  // Playing a null clip gives kNoVoice, so callers may pass the result of loadClip straight on to
  // play.
  EXPECT_EQ(device.play(nullptr), kNoVoice);
  EXPECT_TRUE(device.playingVoices().empty());
}

// These are arrays and not pointers so that sizeof gives the full length, zero bytes included. It
// also counts the terminating zero of the literal, which is why the uses below subtract 1.
constexpr char kRiffNotWave[] = "RIFF\x24\0\0\0AVI LIST\0\0\0\0";
constexpr char kNoDataChunk[] = "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0";
constexpr char kZeroFrames[] =
    "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0data\0\0\0\0";
// A data chunk that claims 4 GB: SDL asked for 4 GB before reading it.
constexpr char kDataClaims4Gb[] =
    "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0data\xf0\xff\xff\xff\0\0\0\0";
constexpr char kOggNotVorbis[] = "OggS\0\x02\0\0\0\0\0\0\0\0\x01\0\0\0\0\0\0\0\0\0\0\0\x01\x13OpusHead";
constexpr char kVorbisGarbage[] = "OggS\0\x02\0\0\0\0\0\0\0\0\x01\0\0\0\0\0\0\0\0\0\0\0\x01\x1e\x01vorbis\xff\xff";

// The cases "missing" and "empty" differ: a null pointer means no file is written, while an empty
// literal still creates a file of zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Files, UnloadableClip,
    ::testing::Values(BadFile{"missing", nullptr, 0}, BadFile{"empty", "", 0},
                      BadFile{"text", "not a sound", 11}, BadFile{"mp3", "ID3\x03\0\0\0\0\0\0", 10},
                      BadFile{"riffNotWave", kRiffNotWave, sizeof kRiffNotWave - 1},
                      BadFile{"wavNoData", kNoDataChunk, sizeof kNoDataChunk - 1},
                      BadFile{"wavZeroFrames", kZeroFrames, sizeof kZeroFrames - 1},
                      BadFile{"wavDataClaims4Gb", kDataClaims4Gb, sizeof kDataClaims4Gb - 1},
                      BadFile{"oggOpus", kOggNotVorbis, sizeof kOggNotVorbis - 1},
                      BadFile{"oggCorrupt", kVorbisGarbage, sizeof kVorbisGarbage - 1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(WavStructure, ChunksBeyondTheFileAreRefusedBeforeSdlReadsThem) {
  ScratchDir dir;
  const auto file = dir / "claims.wav";
  writeBytes(file, std::string(kDataClaims4Gb, sizeof kDataClaims4Gb - 1));
  // The claimed size is checked against the bytes that really remain after the chunk header,
  // before any memory is set aside for it. The message gives both numbers.
  EXPECT_EQ(wavStructureProblem(file), "WAV file cut short (its \"data\" chunk claims 4294967280 bytes, 4 are left)");
  std::string error;
  EXPECT_FALSE(probeAudioFile(file, &error));
  // The probe must pass on the same text, so both entry points report a broken file alike.
  EXPECT_EQ(error, wavStructureProblem(file));
  // 101 frames of one byte each give an odd chunk. RIFF pads chunks to an even length, so a strict
  // size check could wrongly refuse such a file. Writing over the same path also shows that the
  // earlier verdict is not kept.
  writeWav(file, 8000, 1, 8, 101);  // an odd data length
  EXPECT_EQ(wavStructureProblem(file), "");
  EXPECT_TRUE(probeAudioFile(file));
}

TEST(ClipCache, LoadsEachFileOnceByNormalisedPath) {
  ScratchDir dir;
  std::filesystem::create_directories(dir / "sfx");
  writeWav(dir / "sfx/click.wav", 22050, 1, 16, 2205);
  AudioDevice device(AudioBackend::Silent);

  auto first = device.loadClip(dir / "sfx/click.wav");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->path(), (dir / "sfx/click.wav").generic_string());
  // With the file gone, a later load can succeed only from the cache. Comparing pointers then
  // proves that it is the same clip and not a second one.
  std::filesystem::remove(dir / "sfx/click.wav");
  // Gone from disk, still cached; the spelling of the path does not matter.
  EXPECT_EQ(device.loadClip(dir / "sfx/click.wav"), first);
  // This spelling leads to the same file once the dots are resolved, so it must not add a second
  // entry to the cache.
  EXPECT_EQ(device.loadClip(dir / "sfx/./../sfx/click.wav"), first);
  EXPECT_EQ(device.cachedClipCount(), 1u);
}

TEST(SilentBackend, NeverTouchesSdlAudio) {
  ScratchDir dir;
  writeWav(dir / "a.wav", 22050, 1, 16, 2205);
  {
    // The inner block lets the second check run after the device is destroyed, so both its use and
    // its closing are shown to leave SDL audio alone.
    AudioDevice device(AudioBackend::Silent);
    EXPECT_EQ(device.backend(), AudioBackend::Silent);
    device.play(device.loadClip(dir / "a.wav"));
    device.update(0.05);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  }
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

}  // namespace
}  // namespace engine
