#pragma once
// A step sequencer: notes placed in beats at a fixed tempo, played by an
// instrument into a buffer.
//
// Beat positions turn into frames by rounding once per note, so a note
// always lands on the same frame. Loops are built from whole bars: a cycle
// of `beats` beats is loopFrames() frames long, and cycle k of a pattern is
// the same notes shifted by exactly k * loopFrames() frames (see
// sequence()'s frameOffset), never by a rounded beat sum.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "tools/synth/buffer.h"

namespace ink::synth {

class Tempo {
 public:
  Tempo(double bpm, double sampleRate, int beatsPerBar = 4);
  double bpm() const { return bpm_; }
  double sampleRate() const { return sampleRate_; }
  double secondsPerBeat() const { return 60.0 / bpm_; }
  int beatsPerBar() const { return beatsPerBar_; }
  // Frame of a beat position (beat 0 = frame 0), rounded to the nearest.
  size_t frameAt(double beat) const;
  // Frames of `bars` whole bars; exact when a bar is a whole number of frames.
  size_t barFrames(int bars) const;

 private:
  double bpm_;
  double sampleRate_;
  int beatsPerBar_;
};

struct Note {
  double beat = 0.0;      // start, in beats from the pattern's start
  double beats = 1.0;     // how long the note is held
  double midi = 60.0;     // pitch as a MIDI note number
  double velocity = 1.0;  // 0..1
};

// What an instrument is told about one note.
struct Voice {
  double hz = 440.0;
  double seconds = 0.5;   // held time; the instrument adds its own release
  double velocity = 1.0;
  uint64_t seed = 0;      // for the note's noise; the same note gets the same seed
  double sampleRate = 44100.0;
};

// Adds one note into `out` starting at frame `start` (parts past the end of
// `out` are dropped).
using Instrument = std::function<void(Buffer& out, size_t start, const Voice& voice)>;

// Plays every note of `notes` with `instrument`, shifted by `frameOffset`
// frames. Note i gets the seed mixSeed(seed, i), independent of the offset,
// so that every cycle of a loop sounds exactly alike.
void sequence(Buffer& out, const Tempo& tempo, const std::vector<Note>& notes,
              const Instrument& instrument, size_t frameOffset = 0, uint64_t seed = 0);

// Notes from a step string: one character per step of `stepBeats` beats,
// 'X' an accented hit (velocity 1), 'x' a normal one (`softVelocity`), 'o'
// a ghost (half of that), anything else a rest. Each hit lasts one step.
std::vector<Note> steps(std::string_view pattern, double stepBeats, double midi,
                        double softVelocity = 0.6, double startBeat = 0.0);

// `notes` repeated `times` times, each copy `everyBeats` later than the last.
std::vector<Note> repeatNotes(const std::vector<Note>& notes, double everyBeats, int times);

// Seamless loops. Render kLoopPasses passes of a loop back to back (pass k
// shifted by exactly k * loopFrames frames), run every effect over the
// whole, and keep the middle pass with keepMiddlePass(): it starts with the
// previous pass's release and reverb tails already ringing, and it ends
// where the next pass would begin, so its last frame runs into its first
// exactly as inside the endless loop. Holds for tails shorter than a pass.
inline constexpr int kLoopPasses = 3;
Buffer keepMiddlePass(const Buffer& rendered, size_t loopFrames);

}  // namespace ink::synth
