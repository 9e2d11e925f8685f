// Every clip of the game as its recipe renders it, and the committed files
// under resources/Audio: lengths, levels, fades, loop joints, determinism.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "engine/audio/audio_clip.h"
#include "tests/tools/audio_analysis.h"
#include "tools/synth/cli.h"
#include "tools/synth/dsp.h"
#include "tools/synth/recipes.h"
#include "tools/synth/wav.h"

namespace {

using namespace ink::synth;
namespace fs = std::filesystem;

// The game's sound cues: the resource path each one loads, and the length
// a clip of its kind should have.
struct Cue {
  const char* name;
  const char* resourcePath;
  bool music;
  double minSeconds;
  double maxSeconds;
};

const Cue kCues[] = {
    {"ingame", "Audio/music/ingame", true, 20.0, 40.0},
    {"home", "Audio/music/home", true, 20.0, 40.0},
    {"result_win", "Audio/UI/result_win", false, 0.8, 2.5},
    {"result_lose", "Audio/UI/result_lose", false, 0.5, 1.2},
    {"clap", "Audio/UI/clap", false, 0.8, 2.5},
    {"click", "Audio/UI/click", false, 0.02, 0.3},
    {"tap_to_object", "Audio/UI/tap_to_object", false, 0.05, 0.6},
    {"true", "Audio/UI/true", false, 0.3, 1.2},
    {"appear", "Audio/UI/appear", false, 0.3, 1.2},
    {"typing", "Audio/UI/typing", false, 0.02, 0.3},
    {"bubble", "Audio/UI/bubble", false, 0.08, 0.8},
    {"answer_false", "Audio/UI/answer_false", false, 0.15, 1.2},
};

void PrintTo(const Cue& cue, std::ostream* os) { *os << cue.name; }

fs::path committedFile(const Cue& cue) {
  return fs::path(INK_SOURCE_DIR) / "resources" / (std::string(cue.resourcePath) + ".wav");
}

const ClipRecipe& recipeFor(const Cue& cue) {
  const ClipRecipe* recipe = findClip(cue.name);
  if (!recipe) throw std::runtime_error(std::string("no recipe for ") + cue.name);
  return *recipe;
}

// One render per clip per test process: the music takes a moment.
const WavClip& rendered(const Cue& cue) {
  static std::map<std::string, WavClip> cache;
  auto it = cache.find(cue.name);
  if (it == cache.end()) it = cache.emplace(cue.name, renderClip(recipeFor(cue))).first;
  return it->second;
}

double clipPeak(const std::vector<double>& x) {
  double peak = 0.0;
  for (double s : x) peak = std::max(peak, std::abs(s));
  return peak;
}

TEST(SynthCatalogue, HoldsExactlyTheCuesOfTheGame) {
  ASSERT_EQ(clipCatalogue().size(), std::size(kCues));
  for (const Cue& cue : kCues) {
    const ClipRecipe* recipe = findClip(cue.name);
    ASSERT_NE(recipe, nullptr) << cue.name;
    EXPECT_EQ("Audio/" + recipe->path, cue.resourcePath);
    EXPECT_EQ(recipe->kind == ClipKind::Music, cue.music) << cue.name;
    EXPECT_FALSE(recipe->description.empty());
  }
  EXPECT_EQ(findClip("nope"), nullptr);
}

class SynthClip : public ::testing::TestWithParam<Cue> {};

TEST_P(SynthClip, IsAnAudibleCleanMonoClipOfItsLength) {
  const Cue& cue = GetParam();
  const WavClip& clip = rendered(cue);
  EXPECT_EQ(clip.sampleRate, 44100);
  EXPECT_EQ(clip.channels, 1);
  EXPECT_GE(clip.seconds(), cue.minSeconds);
  EXPECT_LE(clip.seconds(), cue.maxSeconds);

  const std::vector<double> x = test::audio::toDouble(clip.samples);
  const Levels levels = measureLevels(x, clip.sampleRate);
  // Normalised: well off silence, never at full scale (the ceiling is -1 dBFS).
  EXPECT_GT(levels.peakDb, cue.music ? -8.0 : -6.5);
  EXPECT_LE(levels.peakDb, -0.95);
  for (int16_t s : clip.samples) ASSERT_LT(std::abs(static_cast<int>(s)), 32000);
  // A short burst may carry a trace of DC (a decaying sine's lobes do not
  // cancel), but never enough to thump.
  EXPECT_LT(std::abs(levels.dcOffset), 0.01 * dbToGain(levels.peakDb));
  // Soft on the ear: little energy in the hissy top octaves.
  EXPECT_LT(test::audio::energyFractionAbove(x, 8000.0, clip.sampleRate), 0.01);
}

std::vector<Cue> cuesOf(bool music) {
  std::vector<Cue> out;
  for (const Cue& cue : kCues) {
    if (cue.music == music) out.push_back(cue);
  }
  return out;
}

class SynthEffect : public ::testing::TestWithParam<Cue> {};
class SynthMusic : public ::testing::TestWithParam<Cue> {};

TEST_P(SynthEffect, FadesInAndOutWithoutAClick) {
  const Cue& cue = GetParam();
  const std::vector<int16_t>& s = rendered(cue).samples;
  ASSERT_GT(s.size(), 500u);
  EXPECT_LE(std::abs(s.front()), 1);
  EXPECT_LE(std::abs(s.back()), 1);
  const std::vector<double> x = test::audio::toDouble(s);
  const double peak = clipPeak(x);
  // The first 0.2 ms rise from nothing and the last 5 ms are near silence.
  for (size_t i = 0; i < 9; ++i) EXPECT_LT(std::abs(x[i]), 0.5 * peak) << i;
  const size_t tail = 220;
  double tailPeak = 0.0;
  for (size_t i = x.size() - tail; i < x.size(); ++i) tailPeak = std::max(tailPeak, std::abs(x[i]));
  EXPECT_LT(tailPeak, 0.05 * peak);
}

TEST_P(SynthMusic, LoopJoinsEndToStartSeamlessly) {
  const Cue& cue = GetParam();
  const std::vector<double> x = test::audio::toDouble(rendered(cue).samples);
  const test::audio::JointReport joint = test::audio::inspectJoint(x, 44100.0);
  EXPECT_LT(joint.stepRatio, 3.0);
  EXPECT_LE(joint.jointAir, 1.5 * joint.interiorAir + 1e-9);
  EXPECT_LE(joint.jointSpectralJump, joint.interiorSpectralJump);
  EXPECT_GT(joint.headLevel, 0.2);
  EXPECT_GT(joint.tailLevel, 0.2);
  // No drift: the loop sits on zero as a whole.
  EXPECT_LT(std::abs(measureLevels(x, 44100.0).dcOffset), 1e-3);
}

TEST_P(SynthClip, RendersTheSameBytesEveryTimeAndMatchesTheCommittedFile) {
  const Cue& cue = GetParam();
  const std::vector<uint8_t> first = encodeWav(rendered(cue));
  const std::vector<uint8_t> again = encodeWav(renderClip(recipeFor(cue)));
  EXPECT_TRUE(first == again) << cue.name << " renders differently twice";
  const auto committed = readFile(committedFile(cue));
  ASSERT_TRUE(committed) << committedFile(cue) << " is missing";
  EXPECT_TRUE(*committed == first)
      << committedFile(cue) << " is not what the recipe renders: run inktrail-synth --out resources/Audio";
}

std::string cueName(const ::testing::TestParamInfo<Cue>& param) { return param.param.name; }
INSTANTIATE_TEST_SUITE_P(Cues, SynthClip, ::testing::ValuesIn(kCues), cueName);
INSTANTIATE_TEST_SUITE_P(Cues, SynthEffect, ::testing::ValuesIn(cuesOf(false)), cueName);
INSTANTIATE_TEST_SUITE_P(Cues, SynthMusic, ::testing::ValuesIn(cuesOf(true)), cueName);

// The joint checks do catch what they are for: a loop cut mid-cycle (a
// click), a loop whose end does not sound like its start, and a loop with
// a gap of silence at its start.
TEST(SynthLoopJoint, ChecksFlagACutAMismatchAndAGap) {
  const double sr = 44100.0;
  const size_t n = 44100 * 2;
  std::vector<double> cut(n), dulling(n), gap(n);
  Oscillator a(Wave::Sine, sr), c(Wave::Sine, sr);
  for (size_t i = 0; i < n; ++i) {
    const double u = static_cast<double>(i) / static_cast<double>(n);
    cut[i] = 0.5 * a.next(441.0 * 1.37);             // not a whole number of cycles
    gap[i] = (i < 4410 ? 0.0 : 0.5) * c.next(441.0);  // 100 ms of silence first
    // A 220 Hz tone whose upper harmonics fade by 20 dB over the loop, so
    // that its end is much duller than its start.
    for (int k = 1; k <= 16; ++k) {
      const double level = (k < 4 ? 1.0 : 1.0 - 0.9 * u) / k;
      dulling[i] += 0.1 * level * std::sin(kTwoPi * 220.0 * k * static_cast<double>(i) / sr);
    }
  }
  const test::audio::JointReport click = test::audio::inspectJoint(cut, sr);
  EXPECT_GT(click.stepRatio, 3.0);
  EXPECT_GT(click.jointAir, 1.5 * click.interiorAir + 1e-9);
  const test::audio::JointReport mismatch = test::audio::inspectJoint(dulling, sr);
  EXPECT_GT(mismatch.jointSpectralJump, mismatch.interiorSpectralJump);
  EXPECT_LT(test::audio::inspectJoint(gap, sr).headLevel, 0.2);
}

// Effects sit at one loudness, the two UI ticks a bit under it, and the
// music well under the effects even at its loudest moments.
TEST(SynthMix, EffectsAreEvenAndMusicSitsUnderThem) {
  double loudest = -100.0, quietest = 100.0, musicLoudest = -100.0;
  for (const Cue& cue : kCues) {
    const WavClip& clip = rendered(cue);
    const Levels levels = measureLevels(test::audio::toDouble(clip.samples), clip.sampleRate);
    const std::string name = cue.name;
    if (cue.music) {
      musicLoudest = std::max(musicLoudest, levels.momentaryDb);
    } else if (name == "click" || name == "typing") {
      EXPECT_LT(levels.momentaryDb, -11.0) << name;
      EXPECT_GT(levels.momentaryDb, -20.0) << name;
    } else {
      loudest = std::max(loudest, levels.momentaryDb);
      quietest = std::min(quietest, levels.momentaryDb);
    }
  }
  EXPECT_LT(loudest - quietest, 3.0);
  EXPECT_LT(musicLoudest, quietest - 3.0);
}

TEST(SynthAssets, EveryCueHasAClipTheEngineCanLoad) {
  uintmax_t total = 0;
  for (const Cue& cue : kCues) {
    const fs::path file = committedFile(cue);
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    total += fs::file_size(file);
    std::string error;
    const auto info = engine::probeAudioFile(file, &error);
    ASSERT_TRUE(info) << file << ": " << error;
    EXPECT_EQ(info->frequency, 44100) << file;
    EXPECT_EQ(info->channels, 1) << file;
    EXPECT_GE(info->seconds, cue.minSeconds) << file;
    EXPECT_LE(info->seconds, cue.maxSeconds) << file;
  }
  EXPECT_LT(total, 8u * 1024u * 1024u);
}

TEST(SynthCommand, ListsEveryClipAndRejectsUnknownOnes) {
  std::ostringstream out, err;
  EXPECT_EQ(runSynthCommand({"--list"}, out, err), 0);
  for (const Cue& cue : kCues) {
    EXPECT_NE(out.str().find(std::string(cue.name) + "\t"), std::string::npos) << cue.name;
  }
  EXPECT_EQ(runSynthCommand({"--out", "x", "--only", "nope"}, out, err), 2);
  EXPECT_NE(err.str().find("nope"), std::string::npos);
  EXPECT_EQ(runSynthCommand({}, out, err), 2);
  EXPECT_EQ(runSynthCommand({"--frobnicate"}, out, err), 2);
}

TEST(SynthCommand, WritesTheChosenClipsUnderTheirPaths) {
  const fs::path dir = fs::temp_directory_path() / ("inktrail-synth-out-" + std::to_string(::getpid()));
  std::ostringstream out, err;
  ASSERT_EQ(runSynthCommand({"--out", dir.string(), "--only", "click", "--only", "bubble"}, out, err), 0)
      << err.str();
  for (const char* path : {"UI/click.wav", "UI/bubble.wav"}) {
    const auto bytes = readFile(dir / path);
    ASSERT_TRUE(bytes) << path;
    EXPECT_TRUE(decodeWav(*bytes)) << path;
  }
  EXPECT_FALSE(fs::exists(dir / "music"));
  fs::remove_all(dir);
}

}  // namespace
