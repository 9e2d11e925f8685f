#pragma once
// Building blocks of the sound synthesiser: a seeded noise source,
// oscillators, envelopes, filters and a small reverb.
//
// Everything works on double samples, nominally in -1..1, one sample at a
// time, at a sample rate given in frames per second. Nothing here reads a
// clock or global state: the same calls with the same seeds give the same
// samples bit for bit, which is what makes the rendered clips reproducible.
// Times are in seconds, frequencies in Hz.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ink::synth {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

// Frequency of a MIDI note number (69 = A4 = 440 Hz); fractions are cents/100.
double midiToHz(double midi);
double dbToGain(double db);
// Decibels of a linear gain; -inf for 0.
double gainToDb(double gain);

// xorshift64* generator. Its sequence is fixed by the seed alone (unlike the
// standard library's distributions, which differ between implementations).
class Rng {
 public:
  explicit Rng(uint64_t seed);
  uint64_t next();
  // Uniform in [0, 1).
  double uniform();
  // Uniform in [-1, 1).
  double bipolar();
  // Uniform in [lo, hi).
  double range(double lo, double hi);

 private:
  uint64_t state_;
};

// Mixes two seeds into one well-spread seed (splitmix64 finaliser).
uint64_t mixSeed(uint64_t a, uint64_t b);

// Waveforms of a phase measured in cycles; only the fraction matters.
double sineWave(double phase);
double triangleWave(double phase);
// A square with rounded edges: tanh(hardness * sin) scaled back to -1..1.
// Low hardness (1..2) is nearly a sine, high (8+) nearly a square; the
// rounded edges keep the upper harmonics down.
double softSquareWave(double phase, double hardness);

// Half-cosine ramp: 0 for u <= 0, 1 for u >= 1, smooth in between.
double raisedCosine(double u);

enum class Wave { Sine, Triangle, SoftSquare };

// A phase-accumulating oscillator whose frequency may change every sample
// (glides, vibrato) without discontinuities.
class Oscillator {
 public:
  Oscillator(Wave wave, double sampleRate, double startPhase = 0.0, double hardness = 3.0);
  // The current sample at `hz`, then the phase advances by one sample.
  double next(double hz);

 private:
  Wave wave_;
  double sampleRate_;
  double phase_;
  double hardness_;
};

// White noise in -1..1 from a seed.
class Noise {
 public:
  explicit Noise(uint64_t seed) : rng_(seed) {}
  double next() { return rng_.bipolar(); }

 private:
  Rng rng_;
};

// Attack/decay/sustain/release envelope, evaluated at a time since note-on.
// The attack rises as a half cosine from exactly 0, the decay falls
// exponentially (time constant `decay`) towards `sustain`, and the release
// falls as a half cosine from wherever the level is at the gate's end to
// exactly 0 after `release` seconds, so notes never start or end with a step.
struct Adsr {
  double attack = 0.005;
  double decay = 0.1;
  double sustain = 1.0;
  double release = 0.05;

  // Level at `t` seconds after note-on for a note held `gate` seconds.
  double at(double t, double gate) const;
  // Seconds until the level is back at 0 for a note held `gate` seconds.
  double length(double gate) const { return gate + release; }
};

// A struck-sound envelope: a half-cosine attack of `attack` seconds, then an
// exponential decay with time constant `tau`.
double strikeEnvelope(double t, double attack, double tau);

// One-pole low-pass / high-pass (6 dB per octave).
class OnePole {
 public:
  OnePole(double cutoffHz, double sampleRate);
  double lowpass(double x);
  // x minus its low-passed self.
  double highpass(double x);

 private:
  double a_;
  double z_ = 0.0;
};

// Second-order filter with the usual audio-cookbook designs.
class Biquad {
 public:
  static Biquad lowpass(double hz, double q, double sampleRate);
  static Biquad highpass(double hz, double q, double sampleRate);
  // Band-pass with 0 dB gain at the centre.
  static Biquad bandpass(double hz, double q, double sampleRate);
  static Biquad peaking(double hz, double q, double gainDb, double sampleRate);
  static Biquad highShelf(double hz, double gainDb, double sampleRate);

  double process(double x);
  void reset();

 private:
  Biquad(double b0, double b1, double b2, double a0, double a1, double a2);
  double b0_, b1_, b2_, a1_, a2_;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Removes DC with a gentle high-pass at about 10 Hz.
class DcBlocker {
 public:
  explicit DcBlocker(double sampleRate);
  double process(double x);

 private:
  double r_;
  double x1_ = 0, y1_ = 0;
};

// A mono Schroeder/Moorer reverb: eight damped feedback combs in parallel
// followed by four all-passes (the classic "freeverb" layout). It is linear
// and time-invariant, so rendering a loop twice over and keeping the second
// pass gives a tail that wraps seamlessly.
class Reverb {
 public:
  // roomSize 0..1 sets the comb feedback (longer tail), damping 0..1 how
  // quickly the highs die in the tail.
  Reverb(double sampleRate, double roomSize, double damping);
  // The wet signal for one input sample (no dry part).
  double process(double x);

 private:
  struct Comb {
    std::vector<double> line;
    size_t pos = 0;
    double store = 0;
  };
  struct Allpass {
    std::vector<double> line;
    size_t pos = 0;
  };
  std::vector<Comb> combs_;
  std::vector<Allpass> allpasses_;
  double feedback_;
  double damping_;
};

}  // namespace ink::synth
