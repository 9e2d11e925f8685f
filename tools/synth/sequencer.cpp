/*
 * Turns step patterns and note lists into instrument calls that add into one shared buffer. Tempo
 * converts beats to seconds and frames, while loop passes shift by whole frames, so the middle one
 * can be cut out exactly.
 */
#include "tools/synth/sequencer.h"

#include <cmath>

#include "tools/synth/dsp.h"

namespace ink::synth {

Tempo::Tempo(double bpm, double sampleRate, int beatsPerBar)
    : bpm_(bpm), sampleRate_(sampleRate), beatsPerBar_(beatsPerBar) {}

size_t Tempo::frameAt(double beat) const {
  // A negative beat must not reach the cast to the unsigned size_t.
  if (beat <= 0.0) return 0;
  return static_cast<size_t>(std::llround(beat * secondsPerBeat() * sampleRate_));
}

size_t Tempo::barFrames(int bars) const { return frameAt(static_cast<double>(bars * beatsPerBar_)); }

void sequence(Buffer& out, const Tempo& tempo, const std::vector<Note>& notes,
              const Instrument& instrument, size_t frameOffset, uint64_t seed) {
  for (size_t i = 0; i < notes.size(); ++i) {
    const Note& note = notes[i];
    Voice voice;
    voice.hz = midiToHz(note.midi);
    voice.seconds = note.beats * tempo.secondsPerBeat();
    voice.velocity = note.velocity;
    // The seed follows the note's index, so inserting or reordering notes changes the noise of
    // those that move.
    voice.seed = mixSeed(seed, i);
    voice.sampleRate = tempo.sampleRate();
    instrument(out, frameOffset + tempo.frameAt(note.beat), voice);
  }
}

std::vector<Note> steps(std::string_view pattern, double stepBeats, double midi,
                        double softVelocity, double startBeat) {
  std::vector<Note> notes;
  for (size_t i = 0; i < pattern.size(); ++i) {
    double velocity = 0.0;
    switch (pattern[i]) {
      case 'X': velocity = 1.0; break;
      case 'x': velocity = softVelocity; break;
      case 'o': velocity = softVelocity * 0.5; break;
      // Continues the for loop, so a rest adds no note yet still takes up its step: "X.x." with
      // one-beat steps gives beats 0 and 2.
      default: continue;
    }
    notes.push_back(Note{startBeat + static_cast<double>(i) * stepBeats, stepBeats, midi, velocity});
  }
  return notes;
}

std::vector<Note> repeatNotes(const std::vector<Note>& notes, double everyBeats, int times) {
  std::vector<Note> out;
  for (int k = 0; k < times; ++k) {
    for (Note n : notes) {
      n.beat += everyBeats * k;
      out.push_back(n);
    }
  }
  return out;
}

Buffer keepMiddlePass(const Buffer& rendered, size_t loopFrames) {
  // Integer division: 3 / 2 = 1, so exactly one pass is skipped.
  return slice(rendered, loopFrames * (kLoopPasses / 2), loopFrames);
}

}  // namespace ink::synth
