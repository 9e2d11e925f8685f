#include "engine/app/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

FrameStats::Summary FrameStats::summary() const {
  Summary s;
  s.frames = ms_.size();
  if (ms_.empty()) return s;
  std::vector<float> sorted = ms_;
  std::sort(sorted.begin(), sorted.end());
  // Nearest rank: the smallest value with at least p of the frames at or below it.
  auto rank = [&](double p) {
    const auto k = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return static_cast<double>(sorted[std::clamp<size_t>(k, 1, sorted.size()) - 1]);
  };
  s.medianMs = rank(0.5);
  s.p99Ms = rank(0.99);
  s.maxMs = static_cast<double>(sorted.back());
  return s;
}

std::string FrameStats::describe(const Summary& s) {
  char text[160];
  std::snprintf(text, sizeof text, "frames %zu, median %.2f ms, p99 %.2f ms, max %.2f ms", s.frames, s.medianMs,
                s.p99Ms, s.maxMs);
  return text;
}

}  // namespace engine
