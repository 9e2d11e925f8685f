// The two music loops. Both are twelve bars of 4/4 at a tempo whose bar is
// a whole number of frames at 44.1 kHz, rendered as kLoopPasses passes
// (sequencer.h) so that the reverb and the releases of the last bar ring
// on into the first.

#include <cstdint>
#include <vector>

#include "tools/synth/buffer.h"
#include "tools/synth/dsp.h"
#include "tools/synth/instruments.h"
#include "tools/synth/recipes.h"
#include "tools/synth/sequencer.h"

namespace ink::synth {

namespace {

// The harmony of a stretch of bars.
struct ChordSpan {
  double beat;                // start
  double beats;               // length
  std::vector<double> pad;    // held chord tones
  std::vector<double> arp;    // four notes the arpeggio walks through
  double root;                // bass
  double fifth;
};

// A bass or arpeggio figure within one chord: notes relative to its start.
struct Figure {
  double offset;    // beats from the chord's start
  double beats;     // held
  double velocity;
};

std::vector<Note> padPart(const std::vector<ChordSpan>& chords, double velocity) {
  std::vector<Note> notes;
  for (const ChordSpan& c : chords) {
    for (double midi : c.pad) notes.push_back(Note{c.beat, c.beats, midi, velocity});
  }
  return notes;
}

// Eighth notes walking `order` through each chord's arpeggio tones.
std::vector<Note> arpPart(const std::vector<ChordSpan>& chords, const std::vector<int>& order,
                          const std::vector<double>& velocities, double ring) {
  std::vector<Note> notes;
  for (const ChordSpan& c : chords) {
    const int count = static_cast<int>(c.beats * 2.0);
    for (int k = 0; k < count; ++k) {
      const size_t step = static_cast<size_t>(k) % order.size();
      const double midi = c.arp[static_cast<size_t>(order[step])];
      notes.push_back(Note{c.beat + 0.5 * k, ring, midi, velocities[step % velocities.size()]});
    }
  }
  return notes;
}

// The bass plays `figure` on each chord's root; the figure's notes listed
// (1-based) in `onFifth` take the fifth instead, those in `onOctave` the
// root an octave up. Notes that would start past a short chord's end are
// left out.
std::vector<Note> bassPart(const std::vector<ChordSpan>& chords, const std::vector<Figure>& figure,
                           const std::vector<int>& onFifth, const std::vector<int>& onOctave) {
  auto listed = [](const std::vector<int>& list, int position) {
    for (int p : list) {
      if (p == position) return true;
    }
    return false;
  };
  std::vector<Note> notes;
  for (const ChordSpan& c : chords) {
    for (size_t i = 0; i < figure.size(); ++i) {
      const Figure& f = figure[i];
      if (f.offset >= c.beats) continue;
      const int position = static_cast<int>(i) + 1;
      double midi = c.root;
      if (listed(onFifth, position)) midi = c.fifth;
      if (listed(onOctave, position)) midi = c.root + 12.0;
      notes.push_back(Note{c.beat + f.offset, f.beats, midi, f.velocity});
    }
  }
  return notes;
}

std::vector<Note> melodyPart(const std::vector<Note>& melody, double velocity) {
  std::vector<Note> notes = melody;
  for (Note& n : notes) n.velocity *= velocity;
  return notes;
}

// One part of a song: its notes, its instrument, its level and how much of
// it goes to the reverb.
struct Part {
  std::vector<Note> notes;
  Instrument instrument;
  double gain;
  double reverbSend;
  uint64_t seed;
};

struct SongMix {
  double roomSize;
  double damping;
  double reverbReturn;
  double lowpassHz;  // gentle top-end roll-off on the master
};

Buffer renderSong(const Tempo& tempo, int bars, const std::vector<Part>& parts, const SongMix& mix) {
  const double sr = tempo.sampleRate();
  const size_t loopFrames = tempo.barFrames(bars);
  const size_t total = loopFrames * kLoopPasses;
  Buffer dry(total, 0.0), send(total, 0.0);
  for (const Part& part : parts) {
    Buffer bus(total, 0.0);
    for (int pass = 0; pass < kLoopPasses; ++pass) {
      sequence(bus, tempo, part.notes, part.instrument, loopFrames * static_cast<size_t>(pass), part.seed);
    }
    mixInto(dry, bus, part.gain);
    mixInto(send, bus, part.gain * part.reverbSend);
  }
  mixInto(dry, reverbOf(send, sr, mix.roomSize, mix.damping), mix.reverbReturn);

  // Master: no DC, no sub rumble a phone cannot play anyway, no fizz on top.
  DcBlocker dc(sr);
  Biquad rumble = Biquad::highpass(50.0, 0.707, sr);
  Biquad top = Biquad::lowpass(mix.lowpassHz, 0.707, sr);
  for (double& s : dry) s = top.process(rumble.process(dc.process(s)));
  return keepMiddlePass(dry, loopFrames);
}

}  // namespace

// "ingame": relaxed, 90 BPM in F major. Bars 1-4 are pad, kalimba
// arpeggio and bass; bars 5-12 add a soft flute-like tune and a shaker.
Buffer renderIngameMusic(double sampleRate) {
  const Tempo tempo(90.0, sampleRate);
  const ChordSpan fMaj7{0, 4, {53, 57, 60, 64}, {65, 69, 72, 76}, 41, 48};
  const ChordSpan aMin7{0, 4, {52, 55, 57, 60}, {64, 67, 69, 72}, 45, 52};
  const ChordSpan bFlat{0, 4, {53, 58, 62, 65}, {62, 65, 69, 70}, 46, 41};
  const ChordSpan cAdd9{0, 4, {52, 55, 60, 62}, {64, 67, 72, 74}, 48, 43};
  const ChordSpan dMin7{0, 4, {53, 57, 60, 62}, {62, 65, 69, 72}, 38, 45};
  const ChordSpan gMin7{0, 4, {53, 55, 58, 62}, {62, 65, 67, 70}, 43, 50};
  const ChordSpan cSus4{0, 2, {53, 55, 60}, {65, 67, 72, 74}, 48, 43};
  const ChordSpan cMaj{0, 2, {52, 55, 60}, {64, 67, 72, 76}, 48, 43};
  std::vector<ChordSpan> chords = {fMaj7, aMin7, bFlat, cAdd9, fMaj7, aMin7, bFlat, cAdd9,
                                   dMin7, bFlat, gMin7, cSus4, cMaj};
  double beat = 0;
  for (ChordSpan& c : chords) {
    c.beat = beat;
    beat += c.beats;
  }

  const std::vector<Note> tune = {
      {16, 1.5, 72, 1}, {17.5, 0.5, 69, 0.8}, {18, 1, 67, 0.9}, {19, 1, 69, 0.9},
      {20, 1.5, 76, 1}, {21.5, 0.5, 74, 0.8}, {22, 2, 72, 0.9},
      {24, 1, 74, 1}, {25, 0.5, 72, 0.8}, {25.5, 0.5, 70, 0.8}, {26, 1, 69, 0.9}, {27, 1, 65, 0.8},
      {28, 3, 67, 0.9},
      {32, 1, 69, 0.9}, {33, 1, 74, 0.9}, {34, 1.5, 77, 1}, {35.5, 0.5, 76, 0.8},
      {36, 1.5, 74, 1}, {37.5, 0.5, 72, 0.8}, {38, 2, 74, 0.9},
      {40, 1, 74, 0.9}, {41, 1, 70, 0.85}, {42, 1, 69, 0.85}, {43, 1, 67, 0.8},
      {44, 1, 65, 0.85}, {45, 2.5, 67, 0.9},
  };

  std::vector<Note> shakerNotes;
  for (int bar = 4; bar < 12; ++bar) {
    for (const Note& n : steps("oxoxoxox", 0.5, 0, 0.6, bar * 4.0)) shakerNotes.push_back(n);
  }

  std::vector<Part> parts;
  parts.push_back({padPart(chords, 0.7), pad, 0.11, 0.45, 1});
  parts.push_back({arpPart(chords, {0, 1, 2, 3, 2, 1, 2, 3}, {0.8, 0.45, 0.6, 0.45, 0.7, 0.45, 0.6, 0.45}, 1.5),
                   pluck, 0.2, 0.6, 2});
  parts.push_back({bassPart(chords, {{0, 1.75, 0.9}, {2, 1.0, 0.6}, {3, 0.75, 0.5}}, {2}, {}), bass, 0.22,
                   0.0, 3});
  parts.push_back({melodyPart(tune, 0.85), lead, 0.26, 0.5, 4});
  parts.push_back({shakerNotes, shaker, 0.05, 0.3, 5});
  return renderSong(tempo, 12, parts, SongMix{0.7, 0.5, 0.35, 9000.0});
}

// "home": brighter, 112 BPM in C major. Marimba arpeggio, bell tune,
// bouncing bass, soft kick, snaps and shaker throughout.
Buffer renderHomeMusic(double sampleRate) {
  const Tempo tempo(112.0, sampleRate);
  const ChordSpan cMaj{0, 4, {55, 60, 64}, {60, 64, 67, 72}, 48, 43};
  const ChordSpan gMaj{0, 4, {55, 59, 62}, {59, 62, 67, 71}, 43, 50};
  const ChordSpan aMin{0, 4, {57, 60, 64}, {57, 60, 64, 69}, 45, 52};
  const ChordSpan fMaj{0, 4, {57, 60, 65}, {57, 60, 65, 69}, 41, 48};
  std::vector<ChordSpan> chords = {cMaj, gMaj, aMin, fMaj, cMaj, gMaj, fMaj, gMaj, aMin, fMaj, cMaj, gMaj};
  for (size_t i = 0; i < chords.size(); ++i) chords[i].beat = 4.0 * static_cast<double>(i);

  const std::vector<Note> tune = {
      {0, 1, 76, 1}, {1, 0.5, 79, 0.8}, {1.5, 0.5, 76, 0.8}, {2, 1, 74, 0.9}, {3, 1, 72, 0.85},
      {4, 1.5, 74, 1}, {5.5, 0.5, 71, 0.8}, {6, 2, 67, 0.9},
      {8, 1, 72, 1}, {9, 0.5, 76, 0.8}, {9.5, 0.5, 74, 0.8}, {10, 1, 72, 0.9}, {11, 1, 69, 0.85},
      {12, 1, 69, 0.9}, {13, 1, 72, 0.9}, {14, 2, 72, 0.9},
      {16, 1, 76, 1}, {17, 0.5, 79, 0.8}, {17.5, 0.5, 81, 0.8}, {18, 1, 79, 0.9}, {19, 1, 76, 0.85},
      {20, 1.5, 74, 1}, {21.5, 0.5, 76, 0.8}, {22, 1, 74, 0.9}, {23, 1, 71, 0.85},
      {24, 1, 69, 0.9}, {25, 1, 72, 0.9}, {26, 1, 77, 1}, {27, 0.5, 76, 0.8}, {27.5, 0.5, 74, 0.8},
      {28, 3, 74, 0.9},
      {32, 0.5, 72, 0.8}, {32.5, 0.5, 76, 0.8}, {33, 1, 81, 1}, {34, 1, 79, 0.9}, {35, 1, 76, 0.85},
      {36, 1.5, 77, 1}, {37.5, 0.5, 76, 0.8}, {38, 2, 72, 0.9},
      {40, 1, 76, 0.9}, {41, 1, 79, 0.9}, {42, 1, 84, 1}, {43, 1, 79, 0.85},
      {44, 1, 74, 0.9}, {45, 1, 71, 0.85}, {46, 1, 67, 0.85}, {47, 1, 74, 0.9},
  };

  std::vector<Note> kicks, snaps, shakes;
  for (int bar = 0; bar < 12; ++bar) {
    const double at = bar * 4.0;
    for (const Note& n : steps("X.x.", 1.0, 0, 0.7, at)) kicks.push_back(n);
    for (const Note& n : steps(".x.x", 1.0, 0, 0.8, at)) snaps.push_back(n);
    for (const Note& n : steps("oxoxoxox", 0.5, 0, 0.7, at)) shakes.push_back(n);
  }

  std::vector<Part> parts;
  parts.push_back({padPart(chords, 0.6), pad, 0.07, 0.5, 11});
  parts.push_back({arpPart(chords, {0, 2, 1, 3, 2, 1, 3, 2}, {0.8, 0.4, 0.6, 0.4, 0.7, 0.4, 0.6, 0.5}, 0.5),
                   marimba, 0.2, 0.4, 12});
  parts.push_back({bassPart(chords, {{0, 0.75, 0.9}, {1.5, 0.4, 0.5}, {2, 0.75, 0.8}, {3.5, 0.4, 0.6}}, {4}, {2}),
                   bass, 0.2, 0.0, 13});
  parts.push_back({melodyPart(tune, 0.9), bell, 0.3, 0.6, 14});
  parts.push_back({kicks, softKick, 0.22, 0.0, 15});
  parts.push_back({snaps, snap, 0.06, 0.35, 16});
  parts.push_back({shakes, shaker, 0.045, 0.2, 17});
  return renderSong(tempo, 12, parts, SongMix{0.55, 0.5, 0.28, 10000.0});
}

}  // namespace ink::synth
