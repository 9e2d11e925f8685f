#pragma once
// FrameStats: how long the engine's frames took on the wall clock (the
// work of Engine::frame(): input, the World's step, screenshots, present;
// not the pacer's wait), for a run's frame-time report.
//
//   engine.frameStats().summary()  ->  {frames, median, p99, max} in milliseconds
//
// It keeps one float per frame (4 bytes; an hour at 60 Hz is under 1 MB).
// Main thread only.

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class FrameStats {
 public:
  struct Summary {
    size_t frames = 0;
    double medianMs = 0;
    double p99Ms = 0;  // 99 % of the frames took at most this long
    double maxMs = 0;
  };

  void add(double seconds) { ms_.push_back(static_cast<float>(seconds * 1000.0)); }
  void clear() { ms_.clear(); }
  size_t count() const { return ms_.size(); }
  // Nearest-rank percentiles over every frame added.
  Summary summary() const;
  // "frames 1200, median 1.42 ms, p99 3.10 ms, max 7.85 ms"
  static std::string describe(const Summary& s);

 private:
  std::vector<float> ms_;
};

}  // namespace engine
