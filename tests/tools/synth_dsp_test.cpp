// The synthesiser's building blocks: noise, oscillators, envelopes,
// filters, reverb, levels, and the loop rendering of the sequencer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tools/synth/buffer.h"
#include "tools/synth/dsp.h"
#include "tools/synth/instruments.h"
#include "tools/synth/sequencer.h"

namespace {

using namespace ink::synth;

constexpr double kRate = 44100.0;

double peakOf(const Buffer& b) {
  double peak = 0.0;
  for (double s : b) peak = std::max(peak, std::abs(s));
  return peak;
}

double rmsOf(const Buffer& b, size_t start, size_t n) {
  double sum = 0.0;
  for (size_t i = start; i < start + n; ++i) sum += b[i] * b[i];
  return std::sqrt(sum / static_cast<double>(n));
}

TEST(SynthRng, SeedAloneFixesTheSequenceAndValuesStayInRange) {
  Rng a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    const double x = a.uniform();
    EXPECT_EQ(x, b.uniform());
    differs |= x != c.uniform();
    EXPECT_GE(x, 0.0);
    EXPECT_LT(x, 1.0);
  }
  EXPECT_TRUE(differs);
  Rng zero(0);
  EXPECT_NE(zero.next(), 0u);
}

TEST(SynthOscillator, WaveformsAreInTuneAndBounded) {
  for (Wave wave : {Wave::Sine, Wave::Triangle, Wave::SoftSquare}) {
    Oscillator osc(wave, kRate);
    int crossings = 0;
    double prev = osc.next(441.0), peak = std::abs(prev);
    for (int i = 1; i < 44100; ++i) {
      const double s = osc.next(441.0);
      if ((prev < 0.0) != (s < 0.0)) ++crossings;
      peak = std::max(peak, std::abs(s));
      prev = s;
    }
    EXPECT_NEAR(crossings, 882, 2) << static_cast<int>(wave);
    EXPECT_LE(peak, 1.0 + 1e-9);
    EXPECT_GT(peak, 0.99);
  }
  double worst = 0.0;
  for (int i = 0; i <= 10000; ++i) {
    const double phase = i / 10000.0 * 3.0 - 1.0;
    worst = std::max(worst, std::abs(sineWave(phase) - std::sin(kTwoPi * phase)));
  }
  EXPECT_LT(worst, 1e-9);
}

TEST(SynthEnvelope, AdsrStartsAndEndsAtZeroWithoutSteps) {
  const Adsr env{0.05, 0.2, 0.6, 0.3};
  const double gate = 0.5;
  EXPECT_EQ(env.at(0.0, gate), 0.0);
  EXPECT_EQ(env.at(env.length(gate), gate), 0.0);
  EXPECT_NEAR(env.at(0.05, gate), 1.0, 1e-9);
  EXPECT_NEAR(env.at(gate - 1e-9, gate), env.at(gate, gate), 1e-6);
  double biggestStep = 0.0;
  for (double t = 0.0; t < env.length(gate); t += 1.0 / kRate) {
    biggestStep = std::max(biggestStep, std::abs(env.at(t + 1.0 / kRate, gate) - env.at(t, gate)));
  }
  // The steepest part is the attack's middle: pi / 2 per attack time.
  EXPECT_LT(biggestStep, 1.6 / (0.05 * kRate));
}

// Gain of a filter for a steady sine, read after the filter has settled.
double steadyGain(Biquad filter, double hz) {
  Oscillator osc(Wave::Sine, kRate);
  double peak = 0.0;
  for (int i = 0; i < 22050; ++i) {
    const double y = filter.process(osc.next(hz));
    if (i > 11025) peak = std::max(peak, std::abs(y));
  }
  return peak;
}

TEST(SynthFilter, BiquadsShapeTheSpectrumAsDesigned) {
  struct Case {
    const char* name;
    Biquad filter;
    double hz;
    double expectDb;
    double toleranceDb;
  };
  const Case cases[] = {
      // Second order: 12 dB per octave past the cutoff (a little more near
      // the top, where the bilinear design squeezes the response).
      {"low-pass passes lows", Biquad::lowpass(2000, 0.707, kRate), 100, 0.0, 0.5},
      {"low-pass at cutoff", Biquad::lowpass(2000, 0.707, kRate), 2000, -3.0, 0.5},
      {"low-pass cuts highs", Biquad::lowpass(1000, 0.707, kRate), 8000, -37.0, 2.0},
      {"high-pass cuts lows", Biquad::highpass(1000, 0.707, kRate), 125, -36.0, 1.0},
      {"band-pass centre", Biquad::bandpass(1500, 2.0, kRate), 1500, 0.0, 0.5},
      {"band-pass skirt", Biquad::bandpass(1500, 2.0, kRate), 300, -20.0, 2.0},
      {"peaking boost", Biquad::peaking(1000, 1.0, 6.0, kRate), 1000, 6.0, 0.5},
      {"high shelf top", Biquad::highShelf(1000, 4.0, kRate), 12000, 4.0, 0.5},
      {"high shelf bottom", Biquad::highShelf(1000, 4.0, kRate), 50, 0.0, 0.5},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(gainToDb(steadyGain(c.filter, c.hz)), c.expectDb, c.toleranceDb) << c.name;
  }
  OnePole lp(500.0, kRate);
  double y = 0.0;
  for (int i = 0; i < 4410; ++i) y = lp.lowpass(1.0);
  EXPECT_NEAR(y, 1.0, 1e-6);  // unity gain at DC
}

TEST(SynthReverb, TailRingsOnAndDiesAway) {
  Buffer impulse(framesFor(4.0, kRate), 0.0);
  impulse[0] = 1.0;
  const Buffer wet = reverbOf(impulse, kRate, 0.7, 0.5);
  const double early = rmsOf(wet, framesFor(0.05, kRate), framesFor(0.2, kRate));
  const double late = rmsOf(wet, framesFor(3.5, kRate), framesFor(0.5, kRate));
  EXPECT_GT(early, 1e-4);
  EXPECT_LT(late, early * 1e-3);  // more than 60 dB down after 3.5 s
}

TEST(SynthLevels, NormaliseHitsTheTargetOrTheCeilingWhicheverIsLower) {
  Buffer tone(framesFor(0.5, kRate));
  Oscillator osc(Wave::Sine, kRate);
  for (double& s : tone) s = 0.1 * osc.next(1000.0);
  const Levels before = measureLevels(tone, kRate);
  EXPECT_NEAR(before.peakDb, -20.0, 0.1);
  EXPECT_NEAR(before.rmsDb, -20.0, 0.1);  // a sine's RMS reads like its peak
  EXPECT_NEAR(before.dcOffset, 0.0, 1e-3);

  Buffer quiet = tone;
  normalize(quiet, kRate, {NormalizeTarget::Measure::Momentary, -12.0, -1.0});
  EXPECT_NEAR(measureLevels(quiet, kRate).momentaryDb, -12.0, 0.05);

  Buffer loud = tone;
  normalize(loud, kRate, {NormalizeTarget::Measure::Integrated, 3.0, -1.0});
  EXPECT_NEAR(measureLevels(loud, kRate).peakDb, -1.0, 0.05);

  Buffer silence(1000, 0.0);
  EXPECT_EQ(normalize(silence, kRate, {}), 1.0);
  EXPECT_EQ(peakOf(silence), 0.0);
}

TEST(SynthBuffer, FadesAndPcmConversion) {
  Buffer b(1000, 1.0);
  fadeIn(b, 100);
  fadeOut(b, 100);
  EXPECT_EQ(b.front(), 0.0);
  EXPECT_EQ(b.back(), 0.0);
  EXPECT_EQ(b[500], 1.0);
  EXPECT_TRUE(std::is_sorted(b.begin(), b.begin() + 101));

  const std::vector<int16_t> pcm = toPcm16({0.0, 1.0, -1.0, 2.0, -2.0, 0.5 / 32767.0, 1.6 / 32767.0});
  EXPECT_EQ(pcm, (std::vector<int16_t>{0, 32767, -32767, 32767, -32768, 1, 2}));
}

TEST(SynthSequencer, BeatsLandOnExactFramesAndSeedsFollowTheNoteNotTheOffset) {
  const Tempo tempo(90.0, kRate);
  EXPECT_EQ(tempo.frameAt(1.0), 29400u);
  EXPECT_EQ(tempo.barFrames(12), 12u * 4u * 29400u);
  EXPECT_EQ(Tempo(112.0, kRate).frameAt(0.5), 11813u);  // 11812.5 rounds up

  const std::vector<Note> pattern = steps("X.x.o...", 0.5, 60, 0.6);
  ASSERT_EQ(pattern.size(), 3u);
  EXPECT_EQ(pattern[1].beat, 1.0);
  EXPECT_EQ(pattern[1].velocity, 0.6);
  EXPECT_EQ(pattern[2].velocity, 0.3);

  // A noise instrument sequenced at two offsets gives two identical copies.
  const size_t offset = tempo.barFrames(1);
  Buffer first(offset * 2, 0.0), second(offset * 2, 0.0);
  sequence(first, tempo, pattern, shaker, 0, 7);
  sequence(second, tempo, pattern, shaker, offset, 7);
  EXPECT_GT(peakOf(first), 0.0);
  for (size_t i = 0; i < offset; ++i) ASSERT_EQ(first[i], second[offset + i]) << i;
}

// A pattern whose last note and reverb ring on past the loop's end: the
// middle of three passes starts with that tail and runs into the next pass
// as into its own start.
TEST(SynthLoop, MiddlePassWrapsTheTailAroundToTheStart) {
  const Tempo tempo(120.0, kRate);
  const size_t loopFrames = tempo.barFrames(2);
  const std::vector<Note> notes = {{0, 1, 60, 1.0}, {7, 2, 67, 1.0}};  // the last one rings past beat 8
  Buffer rendered(loopFrames * kLoopPasses, 0.0);
  for (int pass = 0; pass < kLoopPasses; ++pass) {
    sequence(rendered, tempo, notes, pad, loopFrames * static_cast<size_t>(pass));
  }
  addReverb(rendered, kRate, 0.7, 0.5, 0.3);
  const Buffer loop = keepMiddlePass(rendered, loopFrames);
  ASSERT_EQ(loop.size(), loopFrames);

  // The loop begins inside the last note's release: not silent.
  EXPECT_GT(std::abs(loop[10]), 1e-3);
  // And it is what the next pass plays, so its end flows into its start;
  // they differ only by the reverb's residue of the pass before (over 100 dB
  // down after two bars here, and nothing at all over a 30 s loop).
  double worst = 0.0;
  for (size_t i = 0; i < loopFrames; ++i) {
    worst = std::max(worst, std::abs(loop[i] - rendered[2 * loopFrames + i]));
  }
  EXPECT_LT(worst, 1e-5 * peakOf(loop));
}

}  // namespace
