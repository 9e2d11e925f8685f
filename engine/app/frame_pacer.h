#pragma once
// FramePacer: keeps a run on the real clock at the display's rate. Without
// it a headless run (or a window without vsync) starts the next frame at
// once and burns a whole core.
//
//   FramePacer pacer(60);
//   while (running) { frame(); pacer.wait(); }
//
// wait() sleeps until the next frame is due, one period after the last one
// was due. A frame that overran by more than a period does not make the
// following ones hurry to catch up: the rhythm starts afresh from now.
// Runs on the virtual clock (--fixed-dt) are not paced at all.
//
// Main thread only.

#include <functional>

namespace engine {

class FramePacer {
 public:
  using Clock = std::function<double()>;             // steady seconds
  using Sleep = std::function<void(double seconds)>;

  // `hz` of 0 or below (an unknown rate) paces at 60 Hz.
  explicit FramePacer(double hz, Clock clock = {}, Sleep sleep = {});

  void wait();
  double period() const { return period_; }

 private:
  double period_;
  Clock clock_;
  Sleep sleep_;
  bool started_ = false;
  double due_ = 0;  // when the next frame is due
};

}  // namespace engine
