/*
 * Makes and shapes samples one at a time. Oscillator keeps a phase in cycles and passes it to
 * stateless wave functions, while the envelopes are pure functions of time that take their smooth
 * edges from raisedCosine. The filters and the reverb carry past samples in their members, so each
 * signal needs its own instance and must feed it every sample once, in order. Their coefficients
 * are set at construction, so another cutoff means another object.
 */
#include "tools/synth/dsp.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ink::synth {

double midiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

double dbToGain(double db) { return std::pow(10.0, db / 20.0); }

double gainToDb(double gain) {
  // This also catches negative gains, whose logarithm would be NaN.
  if (gain <= 0.0) return -std::numeric_limits<double>::infinity();
  return 20.0 * std::log10(gain);
}

// The seed is mixed first so that neighbouring seeds such as 1 and 2 start from very different
// states.
Rng::Rng(uint64_t seed) : state_(mixSeed(seed, 0x9E3779B97F4A7C15ULL)) {
  if (state_ == 0) state_ = 0x2545F4914F6CDD1DULL;  // xorshift must not start at 0
}

uint64_t Rng::next() {
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  // Only the returned value is multiplied; the state keeps the plain xorshift result. The shifts
  // never turn a nonzero state into 0, so the constructor's check is enough.
  return state_ * 0x2545F4914F6CDD1DULL;
}

double Rng::uniform() {
  // The top 53 bits as a fraction: exact in a double.
  return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}

double Rng::bipolar() { return uniform() * 2.0 - 1.0; }

double Rng::range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

uint64_t mixSeed(uint64_t a, uint64_t b) {
  // The + 1 makes b = 0 count too: without it, seeds 0 and 0 would give 0. Unsigned overflow
  // wraps, which the mixing relies on.
  uint64_t z = a + 0x9E3779B97F4A7C15ULL * (b + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

namespace {
// floor rather than truncation puts negative phases in range too: -0.25 becomes 0.75.
double fraction(double phase) { return phase - std::floor(phase); }
}  // namespace

double sineWave(double phase) {
  // Folded to a quarter wave and summed as a Taylor series to x^13: off by
  // less than 1e-9, far under a 16-bit step, and the same on every machine
  // (no libm variant chosen by the CPU).
  double p = fraction(phase);               // [0, 1)
  double sign = 1.0;
  if (p >= 0.5) {
    p -= 0.5;
    sign = -1.0;
  }
  // Mirrors the second quarter onto the first. Phase 0.9 becomes 0.4 with a negative sign, then
  // 0.1, giving -sin(36 degrees) = -0.588.
  if (p > 0.25) p = 0.5 - p;                // [0, 0.25]
  const double x = kTwoPi * p, x2 = x * x;  // x in [0, pi/2]
  double term = x, sum = x;
  for (int k = 1; k <= 6; ++k) {
    // Each term is built from the last: k = 1 divides by 2 * 3 and gives -x^3/6, k = 2 by 4 * 5
    // and gives x^5/120.
    term *= -x2 / static_cast<double>((2 * k) * (2 * k + 1));
    sum += term;
  }
  return sign * sum;
}

double triangleWave(double phase) {
  const double p = fraction(phase);
  // 0 at phase 0, +1 at 0.25, -1 at 0.75: in phase with the sine.
  if (p < 0.25) return 4.0 * p;
  if (p < 0.75) return 2.0 - 4.0 * p;
  return 4.0 * p - 4.0;
}

double softSquareWave(double phase, double hardness) {
  // A hardness of 0 would give 0 / 0. At the floor tanh is almost linear, so the result is
  // practically a sine.
  const double h = std::max(hardness, 1e-3);
  return std::tanh(h * sineWave(phase)) / std::tanh(h);
}

double raisedCosine(double u) {
  if (u <= 0.0) return 0.0;
  if (u >= 1.0) return 1.0;
  return 0.5 - 0.5 * sineWave(0.5 * u + 0.25);  // cos(pi u)
}

Oscillator::Oscillator(Wave wave, double sampleRate, double startPhase, double hardness)
    : wave_(wave), sampleRate_(sampleRate), phase_(startPhase), hardness_(hardness) {}

double Oscillator::next(double hz) {
  double value = 0.0;
  switch (wave_) {
    case Wave::Sine: value = sineWave(phase_); break;
    case Wave::Triangle: value = triangleWave(phase_); break;
    case Wave::SoftSquare: value = softSquareWave(phase_, hardness_); break;
  }
  // Only the step depends on hz, so a change of pitch bends the wave without a jump. The wrap
  // below keeps the phase small, and so precise, over long notes.
  phase_ += hz / sampleRate_;
  if (phase_ >= 1.0) phase_ -= std::floor(phase_);
  return value;
}


double Adsr::at(double t, double gate) const {
  if (t < 0.0) return 0.0;
  auto held = [this](double s) {
    if (attack > 0.0 && s < attack) return raisedCosine(s / attack);
    const double since = s - attack;
    if (decay <= 0.0) return sustain;
    // After `decay` seconds 37% of the drop is left: with sustain 0.75 the level is then 0.842.
    return sustain + (1.0 - sustain) * std::exp(-since / decay);
  };
  if (t < gate) return held(t);
  if (release <= 0.0) return 0.0;
  const double u = (t - gate) / release;
  if (u >= 1.0) return 0.0;
  // The release scales the level reached at the gate, even inside the attack. With attack 0.04 and
  // gate 0.02 it falls from 0.5, not from 1.
  return held(gate) * (1.0 - raisedCosine(u));
}

double strikeEnvelope(double t, double attack, double tau) {
  if (t < 0.0) return 0.0;
  const double rise = attack > 0.0 ? raisedCosine(t / attack) : 1.0;
  // The decay runs from t = 0, so the peak stays a little under 1: 0.983 for an attack of 0.002
  // and a tau of 0.12.
  return rise * std::exp(-t / tau);
}

OnePole::OnePole(double cutoffHz, double sampleRate)
    : a_(1.0 - std::exp(-kTwoPi * cutoffHz / sampleRate)) {}

double OnePole::lowpass(double x) {
  z_ += a_ * (x - z_);
  return z_;
}

// This advances the same state as lowpass(), so one instance should serve one of the two, called
// once per sample.
double OnePole::highpass(double x) { return x - lowpass(x); }

Biquad::Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
    : b0_(b0 / a0), b1_(b1 / a0), b2_(b2 / a0), a1_(a1 / a0), a2_(a2 / a0) {}

Biquad Biquad::lowpass(double hz, double q, double sampleRate) {
  const double w = kTwoPi * hz / sampleRate, c = std::cos(w), alpha = std::sin(w) / (2.0 * q);
  // The b terms and the a terms both add up to 2 * (1 - c), so the gain at 0 Hz is 1.
  return Biquad((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::highpass(double hz, double q, double sampleRate) {
  const double w = kTwoPi * hz / sampleRate, c = std::cos(w), alpha = std::sin(w) / (2.0 * q);
  // The b terms cancel to 0, so a constant input settles to silence.
  return Biquad((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::bandpass(double hz, double q, double sampleRate) {
  const double w = kTwoPi * hz / sampleRate, c = std::cos(w), alpha = std::sin(w) / (2.0 * q);
  return Biquad(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::peaking(double hz, double q, double gainDb, double sampleRate) {
  // Dividing by 40 makes this the square root of the gain. The boost at the centre is alpha * a
  // over alpha / a, which is a squared.
  const double a = std::pow(10.0, gainDb / 40.0);
  const double w = kTwoPi * hz / sampleRate, c = std::cos(w), alpha = std::sin(w) / (2.0 * q);
  return Biquad(1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a);
}

Biquad Biquad::highShelf(double hz, double gainDb, double sampleRate) {
  const double a = std::pow(10.0, gainDb / 40.0);
  const double w = kTwoPi * hz / sampleRate, c = std::cos(w);
  const double alpha = std::sin(w) / 2.0 * std::sqrt(2.0);  // shelf slope 1
  const double k = 2.0 * std::sqrt(a) * alpha;
  return Biquad(a * ((a + 1) + (a - 1) * c + k), -2 * a * ((a - 1) + (a + 1) * c),
                a * ((a + 1) + (a - 1) * c - k), (a + 1) - (a - 1) * c + k,
                2 * ((a - 1) - (a + 1) * c), (a + 1) - (a - 1) * c - k);
}

double Biquad::process(double x) {
  const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  // The older value must move on before the newer one replaces it, for inputs and outputs alike.
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  return y;
}

void Biquad::reset() { x1_ = x2_ = y1_ = y2_ = 0.0; }

DcBlocker::DcBlocker(double sampleRate) : r_(1.0 - kTwoPi * 10.0 / sampleRate) {}

double DcBlocker::process(double x) {
  // A constant input cancels in x - x1_, and what remains shrinks by r_ each sample.
  const double y = x - x1_ + r_ * y1_;
  x1_ = x;
  y1_ = y;
  return y;
}

// Feedback runs from 0.7 to 0.98, below 1 so that the tail dies out. Room size 0.5 gives 0.84.
Reverb::Reverb(double sampleRate, double roomSize, double damping)
    : feedback_(0.7 + 0.28 * std::clamp(roomSize, 0.0, 1.0)),
      damping_(0.4 * std::clamp(damping, 0.0, 1.0)) {
  // Mutually prime delays tuned at 44.1 kHz, scaled to the sample rate.
  static constexpr int kCombs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static constexpr int kAllpasses[] = {556, 441, 341, 225};
  const double scale = sampleRate / 44100.0;
  auto scaled = [scale](int frames) {
    // At 22050 frames per second the 1116-frame comb becomes 558. At least one frame is kept
    // because process() reads a cell of every line.
    return std::max<size_t>(1, static_cast<size_t>(std::lround(frames * scale)));
  };
  for (int frames : kCombs) combs_.push_back(Comb{std::vector<double>(scaled(frames), 0.0)});
  for (int frames : kAllpasses) {
    allpasses_.push_back(Allpass{std::vector<double>(scaled(frames), 0.0)});
  }
}

double Reverb::process(double x) {
  const double in = x * 0.125;
  double out = 0.0;
  for (Comb& comb : combs_) {
    const double delayed = comb.line[comb.pos];
    // A one-pole low-pass inside the loop, so the highs lose a little more on each trip round the
    // comb.
    comb.store = delayed * (1.0 - damping_) + comb.store * damping_;
    comb.line[comb.pos] = in + comb.store * feedback_;
    if (++comb.pos == comb.line.size()) comb.pos = 0;
    out += delayed;
  }
  for (Allpass& ap : allpasses_) {
    const double delayed = ap.line[ap.pos];
    ap.line[ap.pos] = out + delayed * 0.5;
    if (++ap.pos == ap.line.size()) ap.pos = 0;
    // The line above must store its value first, as it needs the stage's input and this overwrites
    // it.
    out = delayed - out;
  }
  return out;
}

}  // namespace ink::synth
