// Playback on the silent backend's virtual clock, and the real backend on
// SDL's "dummy" output driver when this machine can open it.
#include "engine/audio/audio_device.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "engine/base/console.h"
#include "tests/engine/audio/audio_test_files.h"

namespace engine {
namespace {

using test::ScratchDir;
using test::writeWav;

// A silent device with a clip of one second and a short one. Time passes only when a test calls
// update, so positions can be compared exactly and nothing waits.
class SilentPlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    writeWav(dir_ / "second.wav", 22050, 1, 16, 22050);  // 1.0 s
    writeWav(dir_ / "blip.wav", 22050, 1, 16, 5512);     // 0.25 s (5512.5 rounded down)
    second_ = device_.loadClip(dir_ / "second.wav");
    blip_ = device_.loadClip(dir_ / "blip.wav");
    // The tests use both clips without looking at them again, so a failed load has to end the test
    // here.
    ASSERT_TRUE(second_ && blip_);
  }

  // Members are destroyed in reverse order: the clips go first, then the device, and the folder
  // with the files last.
  ScratchDir dir_;
  AudioDevice device_{AudioBackend::Silent};
  std::shared_ptr<const AudioClip> second_, blip_;
};

// A list of time steps and the state expected after the last of them. A voice that has ended
// reports position 0, not the length of its clip.
struct ClockCase {
  const char* name;
  std::vector<double> steps;
  bool playing;
  double position;
};
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

// Joins the shared device and clips with a parameter, so every case starts on a new device.
class OneShotClock : public SilentPlayback, public ::testing::WithParamInterface<ClockCase> {};

// Plays the clip once, applies the steps in order and then checks the voice by its id as well as
// through the list of playing voices, which must agree.
TEST_P(OneShotClock, PositionAdvancesOnlyThroughUpdate) {
  const ClockCase& c = GetParam();
  const VoiceId voice = device_.play(second_);
  ASSERT_NE(voice, kNoVoice);
  for (double dt : c.steps) device_.update(dt);
  EXPECT_EQ(device_.isPlaying(voice), c.playing);
  EXPECT_DOUBLE_EQ(device_.position(voice), c.position);
  EXPECT_EQ(device_.playingVoices().size(), c.playing ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, OneShotClock,
    ::testing::Values(ClockCase{"notUpdated", {}, true, 0.0},
                      ClockCase{"partWay", {0.6}, true, 0.6},
                      ClockCase{"pastTheEnd", {0.6, 0.5}, false, 0.0},
                      ClockCase{"exactlyAtTheEnd", {0.5, 0.5}, false, 0.0},
                      ClockCase{"justBeforeTheEnd", {0.5, 0.25, 0.125}, true, 0.875},
                      ClockCase{"zeroAndNegativeStepsIgnored", {0.0, -1.0, 0.25}, true, 0.25},
                      ClockCase{"oneLongFrame", {30.0}, false, 0.0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SilentPlayback, LoopWrapsAndKeepsPlaying) {
  const VoiceId loop = device_.play(second_, 1, true);
  // Three steps of 0.6 make 1.8 s, which wraps to 0.8 in a clip of 1 s.
  for (int i = 0; i < 3; ++i) device_.update(0.6);
  EXPECT_TRUE(device_.isPlaying(loop));
  EXPECT_NEAR(device_.position(loop), 0.8, 1e-9);
  // 0.8 + 10.05 = 10.85 wraps to 0.85. One step may cover many rounds, so taking off a single
  // length would not be enough.
  device_.update(10.05);
  EXPECT_TRUE(device_.isPlaying(loop));
  EXPECT_NEAR(device_.position(loop), 0.85, 1e-9);
  const auto voices = device_.playingVoices();
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_TRUE(voices[0].loop);
  EXPECT_EQ(voices[0].clipPath, second_->path());
  // Going round again is not a new play, so the count stays at 1.
  EXPECT_EQ(device_.playCount(second_->path()), 1);
}

// Three plays of the same clip start 0.3 s apart or less and must keep separate positions: after
// two updates a is at 0.6, b at 0.3 and c at 0. A short loop runs alongside to show that it is not
// disturbed.
TEST_F(SilentPlayback, OverlappingOneShotsRunIndependently) {
  const VoiceId a = device_.play(second_);
  device_.update(0.3);
  const VoiceId b = device_.play(second_);
  device_.update(0.3);
  const VoiceId c = device_.play(second_, 0.5f);
  const VoiceId music = device_.play(blip_, 0.2f, true);

  auto voices = device_.playingVoices();
  ASSERT_EQ(voices.size(), 4u);  // in start order
  EXPECT_EQ(voices[0].id, a);
  EXPECT_DOUBLE_EQ(voices[0].position, 0.6);
  EXPECT_EQ(voices[1].id, b);
  EXPECT_DOUBLE_EQ(voices[1].position, 0.3);
  EXPECT_EQ(voices[2].id, c);
  EXPECT_FLOAT_EQ(voices[2].volume, 0.5f);
  EXPECT_EQ(voices[3].id, music);
  // A set drops duplicates, so a size of 4 proves that no two voices share a channel.
  std::set<int> channels;
  for (const auto& v : voices) channels.insert(v.channel);
  EXPECT_EQ(channels.size(), 4u);

  device_.update(0.5);  // a ends at 1.1 s
  EXPECT_FALSE(device_.isPlaying(a));
  EXPECT_TRUE(device_.isPlaying(b));
  EXPECT_DOUBLE_EQ(device_.position(b), 0.8);
  EXPECT_DOUBLE_EQ(device_.position(c), 0.5);
  // b goes from 0.8 to 1.2 and ends, while c goes from 0.5 to 0.9 and plays on. The loop has
  // passed its end several times by then.
  device_.update(0.4);  // b ends at 1.2 s
  EXPECT_FALSE(device_.isPlaying(b));
  EXPECT_TRUE(device_.isPlaying(c));
  EXPECT_DOUBLE_EQ(device_.position(c), 0.9);
  EXPECT_TRUE(device_.isPlaying(music));
  // Plays are counted per file and stay counted after the voice has ended. A file that was never
  // played gives 0 and not an error.
  EXPECT_EQ(device_.playCount(second_->path()), 3);
  EXPECT_EQ(device_.playCount(dir_ / "blip.wav"), 1);
  EXPECT_EQ(device_.playCount(dir_ / "never.wav"), 0);
}

TEST_F(SilentPlayback, StopEndsOnlyThatVoiceAndOldIdsStayDead) {
  const VoiceId a = device_.play(second_);
  const VoiceId b = device_.play(second_, 1, true);
  device_.stop(a);
  EXPECT_FALSE(device_.isPlaying(a));
  EXPECT_EQ(device_.position(a), 0.0);
  EXPECT_TRUE(device_.isPlaying(b));

  // The next play takes a's freed channel under a new id; a stays dead.
  const VoiceId c = device_.play(blip_);
  EXPECT_NE(c, a);
  // Voices are listed in the order they started, not by channel: c comes last although it has
  // channel 0 and b the higher one.
  EXPECT_EQ(device_.playingVoices().back().id, c);
  EXPECT_EQ(device_.playingVoices().back().channel, 0);
  // a and c have used the same channel, so acting on the channel without comparing ids would stop
  // c or turn it down.
  device_.stop(a);
  device_.setVolume(a, 0.1f);
  EXPECT_TRUE(device_.isPlaying(c));
  EXPECT_FLOAT_EQ(device_.volume(c), 1.0f);

  // Stopping kNoVoice does nothing, so a caller may pass on the result of a refused play.
  device_.stop(kNoVoice);
  device_.stopAll();
  EXPECT_FALSE(device_.isPlaying(b));
  EXPECT_FALSE(device_.isPlaying(c));
  EXPECT_TRUE(device_.playingVoices().empty());
  device_.update(1.0);
  EXPECT_EQ(device_.playCount(second_->path()), 2);
}

// Checks the clamp of a volume to 0..1 on both ways in, play and setVolume, and then that master
// volume and mute change only the output and not the stored volume.
TEST_F(SilentPlayback, VolumesAreClampedAndScaledByMasterAndMute) {
  struct Case {
    float in;
    float stored;
  };
  // NaN has to become 0. Every comparison with NaN is false, so a plain clamp could let it
  // through.
  for (const Case& c : {Case{0.5f, 0.5f}, Case{-1.0f, 0.0f}, Case{2.0f, 1.0f},
                        Case{std::nanf(""), 0.0f}, Case{0.0f, 0.0f}}) {
    const VoiceId v = device_.play(blip_, c.in);
    EXPECT_FLOAT_EQ(device_.volume(v), c.stored) << c.in;
    // Moves the volume away first. Otherwise the value left by play would already match and a
    // setVolume that did nothing would pass.
    device_.setVolume(v, 1.0f);
    device_.setVolume(v, c.in);
    EXPECT_FLOAT_EQ(device_.volume(v), c.stored) << c.in;
  }
  device_.stopAll();

  const VoiceId v = device_.play(second_, 0.8f, true);
  device_.setMasterVolume(0.5f);
  // The output is the voice volume times the master volume: 0.8 * 0.5 = 0.4.
  EXPECT_FLOAT_EQ(device_.playingVoices()[0].output, 0.4f);
  device_.setMuted(true);
  device_.update(0.25);
  EXPECT_TRUE(device_.muted());
  EXPECT_FLOAT_EQ(device_.playingVoices()[0].output, 0.0f);
  EXPECT_FLOAT_EQ(device_.volume(v), 0.8f);
  EXPECT_DOUBLE_EQ(device_.position(v), 0.25);  // muted voices keep their place
  device_.setMuted(false);
  EXPECT_FLOAT_EQ(device_.playingVoices()[0].output, 0.4f);
  device_.setMasterVolume(7.0f);
  EXPECT_FLOAT_EQ(device_.masterVolume(), 1.0f);
}

// The 33rd play finds all 32 channels busy and the number doubles to 64. Voices already playing
// must survive that, so all 40 are checked afterwards.
TEST_F(SilentPlayback, ChannelsGrowWhenFullAndFreeWhenVoicesFinish) {
  EXPECT_EQ(device_.channelCount(), 32);
  std::vector<VoiceId> voices;
  for (int i = 0; i < 40; ++i) voices.push_back(device_.play(blip_));
  EXPECT_EQ(device_.channelCount(), 64);
  std::set<int> channels;
  for (const auto& v : device_.playingVoices()) channels.insert(v.channel);
  EXPECT_EQ(channels.size(), 40u);
  for (VoiceId v : voices) EXPECT_TRUE(device_.isPlaying(v));
  EXPECT_EQ(device_.playCount(blip_->path()), 40);

  // The short clip has 5512 frames, just under 0.25 s, so this single step ends all 40 voices.
  device_.update(0.25);
  EXPECT_TRUE(device_.playingVoices().empty());
  // Channels are not given back once added; the next voice simply takes the lowest free one.
  EXPECT_EQ(device_.channelCount(), 64);
  device_.play(second_);
  EXPECT_EQ(device_.playingVoices()[0].channel, 0);
}

// Doubling 2 channels would give 4, but the limit cuts that to 3. The fourth play is refused with
// a warning, and it is not added to the play count.
TEST(SilentChannelLimit, RefusesPlaysPastTheLimitWithAWarning) {
  ScratchDir dir;
  writeWav(dir / "a.wav", 22050, 1, 16, 2205);
  AudioDevice::Options options;
  options.backend = AudioBackend::Silent;
  options.initialChannels = 2;
  options.maxChannels = 3;
  AudioDevice device(options);
  auto clip = device.loadClip(dir / "a.wav");
  for (int i = 0; i < 3; ++i) EXPECT_NE(device.play(clip), kNoVoice);
  EXPECT_EQ(device.channelCount(), 3);
  // Starts only now, so the warning has to come from the refused play and not from an earlier one.
  ConsoleCapture capture;
  EXPECT_EQ(device.play(clip), kNoVoice);
  EXPECT_TRUE(capture.contains(LogLevel::Warning, "channels busy"));
  EXPECT_EQ(device.playCount(clip->path()), 3);
}

// The real backend, on SDL's dummy driver: the mixer runs on SDL's audio
// thread at wall-clock speed, so only state changes are checked here,
// never durations.
class RealBackend : public ::testing::Test {
 protected:
  // SDL reads the variable when audio is opened, so it must be set before a test creates its
  // device.
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
  void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
  ScratchDir dir_;
};

TEST_F(RealBackend, PlaysThroughSdlMixer) {
  writeWav(dir_ / "half.wav", 22050, 1, 16, 11025);  // 0.5 s, resampled to the output
  writeWav(dir_ / "tick.wav", 44100, 2, 16, 441);    // 10 ms
  const bool haveOgg = test::canWriteOgg();  // else only WAV goes through SDL_mixer
  if (haveOgg) {
    ASSERT_TRUE(test::writeOgg(dir_ / "tune.ogg", 44100, 2, 44100));
  }
  // Declared outside the block so that the clip outlives the device that loaded it; the end of the
  // test depends on that.
  std::shared_ptr<const AudioClip> half;
  {
    AudioDevice device(AudioBackend::Real);
    // A device that cannot open its output becomes silent by itself, so the backend has to be
    // asked for after construction. A machine without the dummy driver skips the test.
    if (device.backend() != AudioBackend::Real) {
      GTEST_SKIP() << "SDL's dummy audio driver cannot be opened here: " << SDL_GetError();
    }
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    {
      ConsoleCapture capture;
      // The second device falls back to silent. When it is destroyed at the end of this block it
      // must not close the output the first one still uses, which the check after the block
      // confirms.
      AudioDevice second(AudioBackend::Real);  // SDL_mixer has one output
      EXPECT_EQ(second.backend(), AudioBackend::Silent);
      EXPECT_TRUE(capture.contains(LogLevel::Warning, "already open"));
    }
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    half = device.loadClip(dir_ / "half.wav");
    ASSERT_TRUE(half);
    EXPECT_TRUE(half->hasSamples());
    EXPECT_NEAR(half->length(), 0.5, 1e-3);
    if (haveOgg) {
      auto tune = device.loadClip(dir_ / "tune.ogg");
      ASSERT_TRUE(tune);
      EXPECT_EQ(tune->format(), AudioFormat::Ogg);
      EXPECT_NEAR(tune->length(), 1.0, 1e-3);
    }
    {
      ConsoleCapture capture;
      EXPECT_EQ(device.loadClip(dir_ / "missing.wav"), nullptr);
      EXPECT_TRUE(capture.contains(LogLevel::Warning, "missing.wav"));
    }

    const VoiceId loop = device.play(half, 0.5f, true);
    ASSERT_NE(loop, kNoVoice);
    // Taken while the voice is alive, because once it has stopped it is no longer in the list and
    // the mixer channel still has to be examined.
    const int channel = device.playingVoices().at(0).channel;
    EXPECT_TRUE(device.isPlaying(loop));
    EXPECT_NE(Mix_Playing(channel), 0);
    // SDL_mixer volumes run from 0 to 128, and -1 asks without changing anything. 0.5 gives 64, a
    // master volume of 0.5 halves that to 32, and mute gives 0.
    EXPECT_EQ(Mix_Volume(channel, -1), 64);
    device.setMasterVolume(0.5f);
    EXPECT_EQ(Mix_Volume(channel, -1), 32);
    device.setMuted(true);
    EXPECT_EQ(Mix_Volume(channel, -1), 0);
    device.setMuted(false);
    // No such time has really passed, so the position of a loop comes from the steps given to
    // update: 0.75 s in a clip of 0.5 s wraps to 0.25.
    device.update(0.75);
    EXPECT_NEAR(device.position(loop), 0.25, 1e-3);
    device.stop(loop);
    EXPECT_FALSE(device.isPlaying(loop));
    EXPECT_EQ(Mix_Playing(channel), 0);

    // A one-shot ends by itself when the mixer has played it out. Wait for
    // that event (bounded), not for a duration.
    auto tick = device.loadClip(dir_ / "tick.wav");
    ASSERT_TRUE(tick);
    const VoiceId shot = device.play(tick);
    ASSERT_NE(shot, kNoVoice);
    // Waits up to 5000 times 2 ms, at least 10 s, so a voice that never ends fails the test and
    // does not hang it. update is not called here, so isPlaying has to notice the end on its own.
    for (int i = 0; i < 5000 && device.isPlaying(shot); ++i) SDL_Delay(2);
    EXPECT_FALSE(device.isPlaying(shot));
    device.update(0);
    EXPECT_TRUE(device.playingVoices().empty());
    EXPECT_EQ(device.playCount(tick->path()), 1);

    for (int i = 0; i < 40; ++i) device.play(half);
    EXPECT_EQ(device.channelCount(), 64);
    // -1 asks SDL_mixer for its own channel count, which must have grown together with the
    // device's.
    EXPECT_EQ(Mix_AllocateChannels(-1), 64);
    EXPECT_EQ(device.playingVoices().size(), 40u);
  }
  // Closing frees every decoded clip and SDL audio.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  // The device takes the decoded sound away when it closes, since SDL_mixer can no longer own it,
  // but the clip object stays usable and keeps its length.
  EXPECT_FALSE(half->hasSamples());
  EXPECT_NEAR(half->length(), 0.5, 1e-3);

  // A silent device plays such a clip by its length alone.
  AudioDevice silent(AudioBackend::Silent);
  const VoiceId v = silent.play(half);
  // 0.4 s is inside the clip of 0.5 s, and another 0.2 s takes it past the end.
  silent.update(0.4);
  EXPECT_TRUE(silent.isPlaying(v));
  silent.update(0.2);
  EXPECT_FALSE(silent.isPlaying(v));
}

TEST_F(RealBackend, FallsBackToSilentWhenNoDeviceOpens) {
  // Replaces the driver name set in SetUp, so opening the output has to fail. TearDown clears it
  // again.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  writeWav(dir_ / "a.wav", 22050, 1, 16, 22050);
  ConsoleCapture capture;
  AudioDevice device(AudioBackend::Real);
  EXPECT_EQ(device.backend(), AudioBackend::Silent);
  EXPECT_TRUE(capture.contains(LogLevel::Warning, "Audio"));
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  // After the fallback the device must behave like one that was silent from the start, with a
  // clock driven by update.
  const VoiceId v = device.play(device.loadClip(dir_ / "a.wav"));
  device.update(0.6);
  EXPECT_DOUBLE_EQ(device.position(v), 0.6);
}

// Adds one sign of a sound output at a time and checks what find() reports. An empty pulse folder,
// a control device and a capture device are there from the beginning and must not count.
TEST(SoundOutputProbe, FindsWhereARealOutputCouldBe) {
  ScratchDir dir;
  std::filesystem::create_directories(dir / "run" / "pulse");
  std::filesystem::create_directories(dir / "snd");
  test::writeBytes(dir / "snd" / "controlC0", "");  // any file: only the names count
  test::writeBytes(dir / "snd" / "pcmC0D0c", "");   // a capture device
  SoundOutputProbe none;
  none.runtimeDir = dir / "run";
  none.devSnd = dir / "snd";
  EXPECT_EQ(none.find(), "");

  // Copies the probe that finds nothing and sets one field, so the answer can only come from that
  // field.
  SoundOutputProbe driver = none;
  driver.audioDriver = "dummy";
  EXPECT_EQ(driver.find(), "SDL_AUDIODRIVER=dummy");
  SoundOutputProbe server = none;
  server.pulseServer = "tcp:host";
  EXPECT_EQ(server.find(), "PulseAudio server tcp:host");
  test::writeBytes(dir / "snd" / "pcmC1D3p", "");
  // The same probe object now gives another answer, so find() looks at the disk on each call and
  // keeps nothing.
  EXPECT_EQ(none.find(), "ALSA device pcmC1D3p");
  std::filesystem::remove(dir / "snd" / "pcmC1D3p");
  test::writeBytes(dir / "run" / "pipewire-0", "");
  EXPECT_EQ(none.find(), "PipeWire server");
  // The PipeWire entry is still there, so this also fixes the order: a PulseAudio socket is
  // reported first.
  test::writeBytes(dir / "run" / "pulse" / "native", "");
  EXPECT_EQ(none.find(), "PulseAudio server");
}

// Asks for the real backend with a probe whose folders do not exist. A missing folder counts as
// nothing found, and SDL audio is then never started.
TEST(SoundOutputProbe, WithoutADeviceTheRealBackendIsNotTriedAndOneLineSaysSo) {
  ScratchDir dir;
  AudioDevice::Options options;
  options.backend = AudioBackend::Real;
  options.probe = SoundOutputProbe{};
  options.probe->runtimeDir = dir / "run";
  options.probe->devSnd = dir / "snd";
  ConsoleCapture capture;
  AudioDevice device(options);
  EXPECT_EQ(device.backend(), AudioBackend::Silent);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  // Exactly one line, and at Info level: a machine without sound is a normal state, unlike an
  // output that fails to open, which gives a warning.
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].level, LogLevel::Info);
  EXPECT_NE(capture.lines()[0].text.find("no sound device"), std::string::npos);
}

}  // namespace
}  // namespace engine
