#pragma once
// Measurements the sound tests make on rendered clips: spectra, band
// energies and the checks of a loop's joint.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace test::audio {

// Samples of 16-bit PCM as doubles in -1..1.
std::vector<double> toDouble(const std::vector<int16_t>& pcm);

// Power spectrum (|X[k]|^2, k = 0..n/2) of `n` samples of `signal` starting
// at `start`, read circularly, through a Hann window; n a power of two.
std::vector<double> powerSpectrum(const std::vector<double>& signal, size_t start, size_t n);

// Fraction of a whole clip's energy above `hz` (averaged 2048-frame spectra).
double energyFractionAbove(const std::vector<double>& signal, double hz, double sampleRate);

// What the joint of a loop looks like (the loop read circularly, so its
// last frame is followed by its first). Each joint figure comes with the
// same figure taken at 191 points inside the loop (a fine grid that holds
// its bar lines), which is
// what the music itself does there.
struct JointReport {
  // |x[0] - x[N-1]| over the RMS of all sample-to-sample steps in the loop.
  double stepRatio = 0.0;
  // Energy above 12 kHz in a window centred on the joint, and the largest
  // such energy at the interior points. The music has next to nothing up
  // there; a click or a cut is broadband and shows.
  double jointAir = 0.0;
  double interiorAir = 0.0;
  // Mean distance in dB between the band energies (half octaves, 100 Hz
  // to 8 kHz, floored 40 dB under the louder window's loudest band) of the
  // windows just before and just after the joint, and the largest such
  // distance between neighbouring windows inside.
  double jointSpectralJump = 0.0;
  double interiorSpectralJump = 0.0;
  // RMS of the first and last 100 ms over the RMS of the whole loop: a gap
  // of silence at either end shows as a small figure.
  double headLevel = 0.0;
  double tailLevel = 0.0;
};
JointReport inspectJoint(const std::vector<double>& loop, double sampleRate);

}  // namespace test::audio
