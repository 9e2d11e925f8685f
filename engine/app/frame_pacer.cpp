/*
 * Spaces out frames by sleeping until a due time that moves on by one period per call; clock and
 * sleep can be replaced by the caller.
 */
#include "engine/app/frame_pacer.h"

#include <chrono>
#include <thread>

namespace engine {

FramePacer::FramePacer(double hz, Clock clock, Sleep sleep)
    : period_(1.0 / (hz > 0 ? hz : 60.0)), clock_(std::move(clock)), sleep_(std::move(sleep)) {
  if (!clock_) {
    clock_ = [] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
  }
  if (!sleep_) sleep_ = [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); };
}

void FramePacer::wait() {
  const double now = clock_();
  if (!started_) {
    started_ = true;
    due_ = now;
  }
  due_ += period_;
  // With a period of 0.02 and a due time of 1.02, arriving at 1.01 sleeps 0.01. Arriving at 1.03
  // does not sleep and keeps 1.02, so the next frame is due at 1.04.
  if (due_ > now) {
    sleep_(due_ - now);
  } else if (now - due_ > period_) {
    due_ = now;  // far behind: no burst of frames to catch up
  }
}

}  // namespace engine
