/*
 * Measures rendered clips by turning stretches of samples into power spectra and summing their
 * bins. Every spectrum is read circularly through a Hann window, so a stretch may run over the end
 * of a clip into its start. The joint check builds on this: it takes the same figures at the joint
 * and at points inside the loop, leaving the caller to compare them. Nothing is kept between
 * calls.
 */
#include "tests/tools/audio_analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace test::audio {

namespace {

constexpr double kPi = 3.14159265358979323846;

// In-place radix-2 transform, so the size must be a power of two. The first loop puts the input in
// bit-reversed order, and the second merges blocks of doubling length. The result is not divided
// by n.
void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    // Swapping only when i < j handles each pair once; a second swap would undo the first. For n =
    // 8, index 1 (001) trades places with 4 (100).
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2.0 * kPi / static_cast<double>(len);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1.0, 0.0);
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

double energyAbove(const std::vector<double>& power, double hz, double sampleRate, size_t n) {
  // Rounds up to the first bin at or above the limit: 12000 Hz with n = 2048 at 44100 Hz gives
  // 557.3, so the sum starts at bin 558.
  const size_t first = static_cast<size_t>(std::ceil(hz * static_cast<double>(n) / sampleRate));
  double sum = 0.0;
  for (size_t k = first; k < power.size(); ++k) sum += power[k];
  return sum;
}

double rms(const std::vector<double>& x, size_t start, size_t n) {
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double v = x[(start + i) % x.size()];
    sum += v * v;
  }
  return std::sqrt(sum / static_cast<double>(n));
}

}  // namespace

std::vector<double> toDouble(const std::vector<int16_t>& pcm) {
  std::vector<double> out(pcm.size());
  for (size_t i = 0; i < pcm.size(); ++i) out[i] = pcm[i] / 32768.0;
  return out;
}

std::vector<double> powerSpectrum(const std::vector<double>& signal, size_t start, size_t n) {
  std::vector<std::complex<double>> a(n);
  for (size_t i = 0; i < n; ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(n));
    // The empty check also avoids a modulo by zero.
    a[i] = signal.empty() ? 0.0 : hann * signal[(start + i) % signal.size()];
  }
  fft(a);
  std::vector<double> power(n / 2 + 1);
  for (size_t k = 0; k < power.size(); ++k) power[k] = std::norm(a[k]);
  return power;
}

double energyFractionAbove(const std::vector<double>& signal, double hz, double sampleRate) {
  constexpr size_t kN = 2048;
  double above = 0.0, total = 0.0;
  // Windows overlap by half, so samples faded at the edge of one window lie near the middle of
  // another. The last ones wrap round to the clip's start.
  for (size_t start = 0; start < signal.size(); start += kN / 2) {
    const std::vector<double> power = powerSpectrum(signal, start, kN);
    above += energyAbove(power, hz, sampleRate, kN);
    for (double p : power) total += p;
  }
  // A silent or empty clip gives 0 instead of 0/0.
  return total > 0.0 ? above / total : 0.0;
}

JointReport inspectJoint(const std::vector<double>& loop, double sampleRate) {
  JointReport report;
  const size_t n = loop.size();
  double stepSq = 0.0;
  for (size_t i = 1; i < n; ++i) stepSq += (loop[i] - loop[i - 1]) * (loop[i] - loop[i - 1]);
  const double stepRms = std::sqrt(stepSq / static_cast<double>(n - 1));
  report.stepRatio = std::abs(loop[0] - loop[n - 1]) / stepRms;

  constexpr size_t kW = 2048;
  constexpr double kBandStep = 1.4142135623730951;  // half octaves
  constexpr double kFloorDb = 40.0;
  auto air = [&](size_t at) {
    // Starts half a window early so that `at` sits where the Hann window is strongest. Adding n
    // first keeps the unsigned subtraction from going below zero.
    return energyAbove(powerSpectrum(loop, (at + n - kW / 2) % n, kW), 12000.0, sampleRate, kW);
  };
  auto bands = [&](size_t start) {
    const std::vector<double> power = powerSpectrum(loop, start, kW);
    std::vector<double> db;
    for (double lo = 100.0; lo < 8000.0; lo *= kBandStep) {
      const size_t k0 = static_cast<size_t>(lo * kW / sampleRate);
      // Low bands are narrow, and the max guarantees at least one bin. At 44100 Hz the first band,
      // from 100 to 141 Hz, takes bins 4 and 5.
      const size_t k1 = std::max(k0 + 1, static_cast<size_t>(lo * kBandStep * kW / sampleRate));
      double sum = 0.0;
      for (size_t k = k0; k < k1; ++k) sum += power[k];
      // The tiny addend keeps the logarithm finite for an empty band, which comes out at -90 dB.
      db.push_back(10.0 * std::log10(sum + 1e-9));
    }
    return db;
  };
  // Distance between the window ending at `at` and the one starting there;
  // bands more than 40 dB under the louder window's loudest band count as
  // that floor, so that what is inaudible (and numerical dust) is ignored.
  auto jump = [&](size_t at) {
    std::vector<double> before = bands((at + n - kW) % n), after = bands(at % n);
    // If the loudest band is at 30 dB, the floor is -10, so bands at -50 and -20 both count as -10
    // and add no distance.
    const double floor = std::max(*std::max_element(before.begin(), before.end()),
                                  *std::max_element(after.begin(), after.end())) - kFloorDb;
    double sum = 0.0;
    for (size_t b = 0; b < before.size(); ++b) {
      sum += std::abs(std::max(before[b], floor) - std::max(after[b], floor));
    }
    return sum / static_cast<double>(before.size());
  };
  report.jointAir = air(0);
  report.jointSpectralJump = jump(0);
  // Points on a fine grid of the loop (192 = 12 bars of 16ths = 16 bars of
  // 12 steps), so the inner bar lines, where chords change as they do at
  // the joint, are among them.
  for (size_t k = 1; k < 192; ++k) {
    const size_t at = k * n / 192;
    if (at < kW || at + kW > n) continue;  // those windows would reach across the joint
    report.interiorAir = std::max(report.interiorAir, air(at));
    report.interiorSpectralJump = std::max(report.interiorSpectralJump, jump(at));
  }

  const size_t edge = static_cast<size_t>(0.1 * sampleRate);
  const double whole = rms(loop, 0, n);
  report.headLevel = rms(loop, 0, edge) / whole;
  report.tailLevel = rms(loop, n - edge, edge) / whole;
  return report;
}

}  // namespace test::audio
