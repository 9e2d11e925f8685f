/*
 * Works on whole sample buffers with plain loops over frames: gain-and-add mixing, tapered ends,
 * tanh shaping, level metering and 16-bit conversion. mixInto does the adding for both the mixer
 * and addReverb, and normalize takes its figures from measureLevels. Functions that take a
 * non-const Buffer change it in place and keep its length. A fade or saturation applied after
 * normalize shifts the level it has just set, so levelling belongs last, right before toPcm16.
 */
#include "tools/synth/buffer.h"

#include <algorithm>
#include <cmath>

#include "tools/synth/dsp.h"

namespace ink::synth {

// Zero and negative times give 0, so the cast to an unsigned type never sees a negative number. At
// 44100 frames per second 0.1 s gives 4410.
size_t framesFor(double seconds, double sampleRate) {
  if (seconds <= 0.0) return 0;
  return static_cast<size_t>(std::llround(seconds * sampleRate));
}

void mixInto(Buffer& dst, const Buffer& src, double gain, size_t offset) {
  if (offset >= dst.size()) return;
  // The check above keeps this unsigned subtraction from wrapping. With 100 frames in dst, offset
  // 90 and 20 frames in src, 10 are mixed and the rest dropped.
  const size_t n = std::min(src.size(), dst.size() - offset);
  for (size_t i = 0; i < n; ++i) dst[offset + i] += gain * src[i];
}

Buffer& Mixer::bus(double gain) {
  // A deque leaves its existing elements in place on push_back, which keeps references from
  // earlier calls usable; a vector could move them.
  buses_.push_back(Bus{Buffer(frames_, 0.0), gain});
  return buses_.back().samples;
}

Buffer Mixer::mixdown() const {
  Buffer out(frames_, 0.0);
  for (const Bus& b : buses_) mixInto(out, b.samples, b.gain);
  return out;
}

namespace {
double fadeCurve(size_t i, size_t frames) {
  // 0 at i = 0, rising to 1 at i = frames.
  return raisedCosine(static_cast<double>(i) / static_cast<double>(frames));
}
}  // namespace

void fadeIn(Buffer& buffer, size_t frames) {
  frames = std::min(frames, buffer.size());
  // With 4 frames the factors are 0, 0.146, 0.5 and 0.854, and the next frame keeps its full
  // level. For 0 frames the loop does not run, so fadeCurve never divides by zero.
  for (size_t i = 0; i < frames; ++i) buffer[i] *= fadeCurve(i, frames);
}

void fadeOut(Buffer& buffer, size_t frames) {
  frames = std::min(frames, buffer.size());
  const size_t n = buffer.size();
  for (size_t i = 0; i < frames; ++i) buffer[n - 1 - i] *= fadeCurve(i, frames);
}

void saturate(Buffer& buffer, double drive) {
  double peak = 0.0;
  for (double s : buffer) peak = std::max(peak, std::abs(s));
  // Silence has no peak to divide by, and a drive of 0 would divide by tanh(0).
  if (peak <= 0.0 || drive <= 0.0) return;
  const double norm = 1.0 / std::tanh(drive);
  // The loudest sample lands on 1 or -1 whatever the input level was. With drive 1, a sample at
  // half the peak becomes 0.462 / 0.762 = 0.607.
  for (double& s : buffer) s = norm * std::tanh(drive * s / peak);
}

Buffer reverbOf(const Buffer& buffer, double sampleRate, double roomSize, double damping) {
  Reverb reverb(sampleRate, roomSize, damping);
  Buffer wet(buffer.size());
  for (size_t i = 0; i < buffer.size(); ++i) wet[i] = reverb.process(buffer[i]);
  return wet;
}

void addReverb(Buffer& buffer, double sampleRate, double roomSize, double damping, double wet) {
  // The wet signal is complete before any of it is added, so the reverb never hears its own
  // output. It is as long as the buffer, so a tail needs silence left at the end.
  mixInto(buffer, reverbOf(buffer, sampleRate, roomSize, damping), wet);
}

Buffer slice(const Buffer& buffer, size_t start, size_t length) {
  Buffer out(length, 0.0);
  for (size_t i = 0; i < length && start + i < buffer.size(); ++i) out[i] = buffer[start + i];
  return out;
}

Levels measureLevels(const Buffer& buffer, double sampleRate) {
  Levels levels;
  if (buffer.empty()) {
    // Minus infinity marks silence; normalize tests for it. The DC offset keeps its default of 0.
    levels.peakDb = levels.rmsDb = levels.momentaryDb = levels.integratedDb = gainToDb(0.0);
    return levels;
  }
  double peak = 0.0, sum = 0.0, sumSq = 0.0;
  for (double s : buffer) {
    peak = std::max(peak, std::abs(s));
    sum += s;
    sumSq += s * s;
  }
  const double n = static_cast<double>(buffer.size());
  levels.peakDb = gainToDb(peak);
  // +3 dB so that a full-scale sine reads 0 dB, as the peak does.
  levels.rmsDb = gainToDb(std::sqrt(sumSq / n)) + 3.0103;
  levels.dcOffset = sum / n;

  Biquad shelf = Biquad::highShelf(1681.0, 4.0, sampleRate);
  Biquad rumble = Biquad::highpass(38.0, 0.5, sampleRate);
  Buffer weighted(buffer.size());
  double weightedSq = 0.0;
  for (size_t i = 0; i < buffer.size(); ++i) {
    weighted[i] = rumble.process(shelf.process(buffer[i]));
    weightedSq += weighted[i] * weighted[i];
  }
  levels.integratedDb = gainToDb(std::sqrt(weightedSq / n)) + 3.0103;

  // Sliding 100 ms window, moved 10 ms at a time; a buffer shorter than the
  // window counts as padded with silence.
  const size_t window = std::max<size_t>(1, framesFor(0.1, sampleRate));
  const size_t hop = std::max<size_t>(1, framesFor(0.01, sampleRate));
  double loudest = 0.0;
  // The start == 0 case gives a buffer shorter than the window its one pass; without it the
  // loudest power would stay 0.
  for (size_t start = 0; start == 0 || start + window <= weighted.size(); start += hop) {
    double acc = 0.0;
    const size_t end = std::min(weighted.size(), start + window);
    for (size_t i = start; i < end; ++i) acc += weighted[i] * weighted[i];
    loudest = std::max(loudest, acc / static_cast<double>(window));
  }
  levels.momentaryDb = gainToDb(std::sqrt(loudest)) + 3.0103;
  return levels;
}

double normalize(Buffer& buffer, double sampleRate, const NormalizeTarget& target) {
  const Levels levels = measureLevels(buffer, sampleRate);
  const double measured = target.measure == NormalizeTarget::Measure::Momentary
                              ? levels.momentaryDb
                              : levels.integratedDb;
  // The gain for a silent buffer would be infinite, so it is left untouched.
  if (!std::isfinite(measured) || !std::isfinite(levels.peakDb)) return 1.0;
  // The smaller gain wins. With a target of -14, a reading of -20, a ceiling of -1 and a peak of
  // -3, loudness asks for +6 dB but the peak allows +2, so the gain is 1.26.
  const double gainDb = std::min(target.loudnessDb - measured, target.ceilingDb - levels.peakDb);
  const double gain = dbToGain(gainDb);
  for (double& s : buffer) s *= gain;
  return gain;
}

std::vector<int16_t> toPcm16(const Buffer& buffer) {
  std::vector<int16_t> out(buffer.size());
  for (size_t i = 0; i < buffer.size(); ++i) {
    // Clamping comes before the cast because converting an out-of-range double to an integer is
    // undefined. Full scale maps to 32767 and -32767.
    const double v = std::clamp(std::round(buffer[i] * 32767.0), -32768.0, 32767.0);
    out[i] = static_cast<int16_t>(v);
  }
  return out;
}

}  // namespace ink::synth
