#pragma once
// Sample buffers and what is done to whole buffers: mixing, fades, reverb
// sends, level measurement, normalising and conversion to 16-bit PCM.
//
// A Buffer is mono: one double per frame, nominally in -1..1 (full scale).
// Positions and lengths are in frames unless a name says seconds.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace ink::synth {

using Buffer = std::vector<double>;

// Frames in `seconds` at `sampleRate`, rounded to the nearest frame.
size_t framesFor(double seconds, double sampleRate);

// dst[offset + i] += gain * src[i], for the part that fits in dst.
void mixInto(Buffer& dst, const Buffer& src, double gain = 1.0, size_t offset = 0);

// Sums named-less buses, each with its own gain, into one buffer. Buses are
// handed out by reference and stay valid for the mixer's life.
class Mixer {
 public:
  explicit Mixer(size_t frames) : frames_(frames) {}
  size_t frames() const { return frames_; }
  // A new silent bus of frames() frames, summed with `gain` by mixdown().
  Buffer& bus(double gain);
  Buffer mixdown() const;

 private:
  struct Bus {
    Buffer samples;
    double gain;
  };
  size_t frames_;
  std::deque<Bus> buses_;
};

// Raised-cosine fades over the first / last `frames` frames; the first
// (last) sample becomes exactly 0.
void fadeIn(Buffer& buffer, size_t frames);
void fadeOut(Buffer& buffer, size_t frames);

// Rounds off peaks: scales the buffer to a peak of 1, then bends it
// through tanh(drive * x) / tanh(drive). Quiet parts keep their shape, the
// loudest transients lose a few dB. drive 1 is gentle, 3 strong.
void saturate(Buffer& buffer, double drive);

// The wet signal of a reverb (see Reverb in dsp.h) fed with `buffer`.
Buffer reverbOf(const Buffer& buffer, double sampleRate, double roomSize, double damping);
// Adds `wet` times a reverb of the buffer to itself.
void addReverb(Buffer& buffer, double sampleRate, double roomSize, double damping, double wet);

// Copies frames [start, start + length) out of a buffer (zeros past its end).
Buffer slice(const Buffer& buffer, size_t start, size_t length);

// Level figures of a buffer, all in dBFS (full scale sine peak = 0 dB).
//
// Loudness is measured on the signal weighted like ITU-R BS.1770's K curve
// (a high-pass near 38 Hz and a +4 dB shelf above about 1.7 kHz), so low
// rumble counts for little and presence for a bit more, as with the ear:
// `momentaryDb` is the loudest 100 ms window (what one hears of a short
// effect), `integratedDb` the RMS over the whole buffer (for music).
struct Levels {
  double peakDb = 0.0;
  double rmsDb = 0.0;
  double momentaryDb = 0.0;
  double integratedDb = 0.0;
  double dcOffset = 0.0;  // the mean sample, linear
};
Levels measureLevels(const Buffer& buffer, double sampleRate);

// How a clip is brought to its level: the gain that puts the chosen
// loudness figure at `loudnessDb`, unless that would push the peak past
// `ceilingDb`, in which case the peak sits at the ceiling.
struct NormalizeTarget {
  enum class Measure { Momentary, Integrated };
  Measure measure = Measure::Momentary;
  double loudnessDb = -14.0;
  double ceilingDb = -1.0;
};
// Scales the buffer in place; returns the gain it applied.
double normalize(Buffer& buffer, double sampleRate, const NormalizeTarget& target);

// Rounds to 16-bit PCM, clamping anything past full scale.
std::vector<int16_t> toPcm16(const Buffer& buffer);

}  // namespace ink::synth
