/*
 * Renders single notes by adding them to a buffer from a given frame, so notes may overlap and
 * whatever runs past the end is dropped. The tuned struck sounds are tables of partials handed to
 * renderStruck. The others set up oscillators, noise and filters as locals and let renderNote call
 * them once per frame, in order. That state is fresh for each note and its random values come from
 * the voice's seed, so the same voice renders the same note.
 */
#include "tools/synth/instruments.h"

#include <algorithm>
#include <cmath>

#include "tools/synth/dsp.h"

namespace ink::synth {

namespace {

// Calls body(i, t) for every frame of a note of `seconds` that fits in out,
// and adds what it returns.
template <typename Body>
void renderNote(Buffer& out, size_t start, double seconds, double sampleRate, Body&& body) {
  if (start >= out.size()) return;
  // The early return keeps the subtraction from wrapping. Time in the body counts from the note's
  // own start, not the buffer's.
  const size_t frames = std::min(framesFor(seconds, sampleRate), out.size() - start);
  for (size_t i = 0; i < frames; ++i) {
    out[start + i] += body(static_cast<double>(i) / sampleRate);
  }
}

// Half-cosine damping from 1 at `from` to 0 at `from + length`.
double damp(double t, double from, double length) {
  if (t <= from) return 1.0;
  return 1.0 - raisedCosine((t - from) / length);
}

}  // namespace

void renderStruck(Buffer& out, size_t start, const Voice& voice, const std::vector<Partial>& partials,
                  double attack, double release) {
  double longest = 0.0;
  for (const Partial& p : partials) longest = std::max(longest, p.tau);
  if (start >= out.size() || longest <= 0.0) return;
  // A partial is inaudible after about seven time constants (-60 dB).
  const double ring = std::min(voice.seconds, 7.0 * longest);
  const size_t frames = std::min(framesFor(ring + release, voice.sampleRate), out.size() - start);

  // The shared envelope (attack, then damping after the ring time) ...
  std::vector<double> env(frames);
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / voice.sampleRate;
    // A tau of 1e9 leaves only the attack of strikeEnvelope, since each partial brings its own
    // decay below.
    env[i] = voice.velocity * strikeEnvelope(t, attack, 1e9) * damp(t, ring, release);
  }
  // ... times each partial, a decaying sine run as a rotating phasor: one
  // complex multiply per frame instead of a sin() and an exp().
  for (const Partial& p : partials) {
    const double hz = voice.hz * p.ratio;
    // Partials close to half the sample rate would fold back as false tones. For a 3000 Hz bell
    // the 4.2 partial, at 12600 Hz, is left out and the 2.76 one stays.
    if (hz > 12000.0 || hz >= voice.sampleRate * 0.45) continue;
    const double w = kTwoPi * hz / voice.sampleRate;
    // The factor for one frame; after tau seconds of frames the product is 1/e.
    const double decay = std::exp(-1.0 / (p.tau * voice.sampleRate));
    const double c = std::cos(w) * decay, s = std::sin(w) * decay;
    double re = p.amp, im = 0.0;  // amplitude * (cos, sin) of the phase
    double* dst = out.data() + start;
    for (size_t i = 0; i < frames; ++i) {
      // The sine part starts at 0, so each partial enters without a step.
      dst[i] += env[i] * im;
      // The new real part waits in nextRe because the next line still needs the old one.
      const double nextRe = re * c - im * s;
      im = re * s + im * c;
      re = nextRe;
    }
  }
}

void pluck(Buffer& out, size_t start, const Voice& voice) {
  // Lower notes ring longer, as on a real tine.
  const double k = std::pow(440.0 / voice.hz, 0.3);
  renderStruck(out, start, voice,
               {{1.0, 1.0, 0.55 * k}, {2.0, 0.18, 0.18 * k}, {3.0, 0.05, 0.08 * k}, {5.4, 0.05, 0.012}},
               0.002, 0.12);
}

void marimba(Buffer& out, size_t start, const Voice& voice) {
  const double k = std::pow(440.0 / voice.hz, 0.4);
  renderStruck(out, start, voice, {{1.0, 1.0, 0.32 * k}, {4.0, 0.16, 0.05 * k}, {9.9, 0.025, 0.012}},
               0.0015, 0.08);
}

void bell(Buffer& out, size_t start, const Voice& voice) {
  const double k = std::pow(880.0 / voice.hz, 0.3);
  renderStruck(out, start, voice,
               {{1.0, 1.0, 0.7 * k}, {2.0, 0.22, 0.3 * k}, {2.76, 0.08, 0.12 * k}, {4.2, 0.04, 0.03}},
               0.002, 0.15);
}

void pad(Buffer& out, size_t start, const Voice& voice) {
  const Adsr env{0.6, 1.5, 0.75, 1.2};
  const double sr = voice.sampleRate;
  Rng rng(voice.seed);
  // Random start phases keep pad notes with different seeds from lining up. The order of the two
  // draws is part of the sound.
  Oscillator a(Wave::Triangle, sr, rng.uniform());
  Oscillator b(Wave::Triangle, sr, rng.uniform());
  Oscillator sub(Wave::Sine, sr, 0.0);
  // Six cents up and down: at 440 Hz the pair sits at 441.5 and 438.5 Hz and beats about three
  // times a second.
  const double up = std::pow(2.0, 6.0 / 1200.0), down = 1.0 / up;
  OnePole lp1(1400.0, sr), lp2(1400.0, sr);
  // The release comes on top of the held time, so a 2 s pad note fills 3.2 s.
  renderNote(out, start, env.length(voice.seconds), sr, [&](double t) {
    const double raw = 0.5 * (a.next(voice.hz * up) + b.next(voice.hz * down)) +
                       0.15 * sub.next(voice.hz * 0.5);
    // Two one-pole filters in a row give 12 dB per octave; each needs its own state.
    return voice.velocity * env.at(t, voice.seconds) * lp2.lowpass(lp1.lowpass(raw));
  });
}

void lead(Buffer& out, size_t start, const Voice& voice) {
  const Adsr env{0.04, 0.3, 0.75, 0.3};
  const double sr = voice.sampleRate;
  Oscillator f1(Wave::Sine, sr), f2(Wave::Sine, sr), f3(Wave::Sine, sr);
  Oscillator vib(Wave::Sine, sr);
  renderNote(out, start, env.length(voice.seconds), sr, [&](double t) {
    // Vibrato fades in after a quarter second, like a player settling on the note.
    const double depth = 0.003 * std::clamp((t - 0.25) / 0.3, 0.0, 1.0);
    // The vibrato oscillator advances even while depth is 0. At full depth, reached at 0.55 s, the
    // pitch swings by about 5 cents.
    const double hz = voice.hz * (1.0 + depth * vib.next(5.0));
    const double s = f1.next(hz) + 0.12 * f2.next(2.0 * hz) + 0.04 * f3.next(3.0 * hz);
    return voice.velocity * env.at(t, voice.seconds) * s;
  });
}

void bass(Buffer& out, size_t start, const Voice& voice) {
  const Adsr env{0.012, 0.35, 0.55, 0.12};
  const double sr = voice.sampleRate;
  Oscillator f1(Wave::Sine, sr), f2(Wave::Sine, sr), f3(Wave::Sine, sr);
  renderNote(out, start, env.length(voice.seconds), sr, [&](double t) {
    const double s = f1.next(voice.hz) + 0.25 * f2.next(2.0 * voice.hz) + 0.08 * f3.next(3.0 * voice.hz);
    return voice.velocity * env.at(t, voice.seconds) * s;
  });
}

void softKick(Buffer& out, size_t start, const Voice& voice) {
  Oscillator body(Wave::Sine, voice.sampleRate);
  renderNote(out, start, 0.45, voice.sampleRate, [&](double t) {
    // The pitch drops from 118 Hz towards 48 Hz, passing 74 Hz after 30 ms. The voice's own hz
    // plays no part.
    const double hz = 48.0 + 70.0 * std::exp(-t / 0.03);
    return voice.velocity * strikeEnvelope(t, 0.002, 0.12) * damp(t, 0.35, 0.1) * body.next(hz);
  });
}

void shaker(Buffer& out, size_t start, const Voice& voice) {
  const double sr = voice.sampleRate;
  Noise noise(voice.seed);
  Biquad hp = Biquad::highpass(4500.0, 0.7, sr);
  Biquad lp = Biquad::lowpass(8000.0, 0.7, sr);
  renderNote(out, start, 0.15, sr, [&](double t) {
    const double s = lp.process(hp.process(noise.next()));
    // The damping reaches 0 at 0.15 s, just where the rendering stops, so the cut makes no click.
    // Change the two together.
    return voice.velocity * strikeEnvelope(t, 0.006, 0.03) * damp(t, 0.1, 0.05) * s;
  });
}

void snap(Buffer& out, size_t start, const Voice& voice) {
  const double sr = voice.sampleRate;
  Noise noise(voice.seed);
  Biquad bp = Biquad::bandpass(1800.0, 1.0, sr);
  Oscillator body(Wave::Sine, sr);
  renderNote(out, start, 0.25, sr, [&](double t) {
    // The 420 Hz body has its own faster decay on top of the shared envelope, so the noise
    // outlasts it.
    const double s = 1.6 * bp.process(noise.next()) + 0.3 * std::exp(-t / 0.02) * body.next(420.0);
    return voice.velocity * strikeEnvelope(t, 0.001, 0.045) * damp(t, 0.18, 0.07) * s;
  });
}

void clapHit(Buffer& out, size_t start, const Voice& voice) {
  const double sr = voice.sampleRate;
  Rng rng(voice.seed);
  // Centre, gap and noise seed are drawn in this order from one generator; reordering them would
  // change every clap.
  const double centre = rng.range(950.0, 1550.0);
  const double gap = rng.range(0.006, 0.010);
  Noise noise(rng.next());
  Biquad bp = Biquad::bandpass(centre, 0.8, sr);
  Biquad lp = Biquad::lowpass(4500.0, 0.7, sr);
  renderNote(out, start, 0.2, sr, [&](double t) {
    // Three short bursts as the palms meet, then the room's short tail.
    double env = 0.0;
    // strikeEnvelope is 0 before its start, so each burst waits its turn. With a gap of 8 ms they
    // begin at 0, 8 and 16 ms, and the tail at 24 ms.
    for (int k = 0; k < 3; ++k) env += strikeEnvelope(t - k * gap, 0.0008, 0.0035);
    env += 0.45 * strikeEnvelope(t - 3 * gap, 0.002, 0.035);
    const double s = lp.process(bp.process(noise.next()));
    return voice.velocity * 2.5 * env * damp(t, 0.15, 0.05) * s;
  });
}

}  // namespace ink::synth
