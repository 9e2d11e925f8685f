#pragma once
// The instruments of the game's music and effects. Each one adds a single
// note into a buffer at a start frame and matches the Instrument signature
// of sequencer.h, so it can be sequenced directly. Every note starts and
// ends at exactly zero (envelopes, not cuts), and its noise, if any, comes
// from the voice's seed alone.

#include <cstddef>
#include <vector>

#include "tools/synth/buffer.h"
#include "tools/synth/sequencer.h"

namespace ink::synth {

// One partial of a struck sound: frequency ratio to the fundamental,
// amplitude, and decay time constant in seconds.
struct Partial {
  double ratio;
  double amp;
  double tau;
};

// A struck/plucked note from decaying sine partials. The note rings for its
// held time (voice.seconds), then is damped over `release` seconds; partials
// above 12 kHz are left out. Returns nothing: adds into `out`.
void renderStruck(Buffer& out, size_t start, const Voice& voice, const std::vector<Partial>& partials,
                  double attack, double release);

// Kalimba-like pluck: warm fundamental, a quick tine "tick" on top.
void pluck(Buffer& out, size_t start, const Voice& voice);
// Marimba: fundamental with the bar's fourth partial, short.
void marimba(Buffer& out, size_t start, const Voice& voice);
// Small bell / glockenspiel: long fundamental, slightly inharmonic shimmer.
void bell(Buffer& out, size_t start, const Voice& voice);
// Warm pad: two detuned triangles and a sub sine, slow attack, low-passed.
void pad(Buffer& out, size_t start, const Voice& voice);
// Soft flute-like lead with delayed vibrato.
void lead(Buffer& out, size_t start, const Voice& voice);
// Round bass: sine with a little second and third harmonic.
void bass(Buffer& out, size_t start, const Voice& voice);
// Soft kick: a short sine thump falling in pitch (voice.hz is ignored).
void softKick(Buffer& out, size_t start, const Voice& voice);
// Shaker: band-limited noise tick (voice.hz is ignored).
void shaker(Buffer& out, size_t start, const Voice& voice);
// Finger snap / soft rim: mid-band noise burst (voice.hz is ignored).
void snap(Buffer& out, size_t start, const Voice& voice);
// One hand clap: three quick noise bursts and a short tail, band-passed
// around 1-1.6 kHz; the seed varies its colour and spacing (voice.hz is
// ignored).
void clapHit(Buffer& out, size_t start, const Voice& voice);

}  // namespace ink::synth
