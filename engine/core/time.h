#pragma once
// Frame time. The engine reads its clock once per frame (FrameClock) and
// every system reads the figures of that frame from Time. Units: seconds.
//
// - deltaTime: scaled game time of this frame (unscaledDeltaTime * timeScale,
//   the unscaled part capped at maximumDeltaTime).
// - unscaledDeltaTime: real time of this frame, capped at maximumDeltaTime.
// - time: game time since start (sum of deltaTime); holds while timeScale is 0.
// - realtimeSinceStartup: the clock's reading, uncapped (a 10-minute pause in
//   the background shows up here in full).
// - fixedDeltaTime: the physics step, 0.02 s of game time.

#include <chrono>
#include <cstdint>

namespace engine {

struct Time {
  double deltaTime = 0;
  double unscaledDeltaTime = 0;
  double smoothDeltaTime = 0;
  double time = 0;
  double unscaledTime = 0;
  double realtimeSinceStartup = 0;
  double timeScale = 1;
  double fixedDeltaTime = 0.02;
  double maximumDeltaTime = 1.0 / 3.0;
  int64_t frameCount = 0;
  bool inFixedStep = false;
};

// The source of real time. The real clock reads a steady clock; the
// virtual clock advances a fixed step per frame (tests, --fixed-dt) or
// whatever a test tells it, and never sleeps.
class FrameClock {
 public:
  virtual ~FrameClock() = default;
  // Seconds since the clock started; called once per frame.
  virtual double now() = 0;
  // Called once at the end of each frame.
  virtual void frameDone() {}
  virtual bool isVirtual() const = 0;
};

class RealClock final : public FrameClock {
 public:
  RealClock() : start_(std::chrono::steady_clock::now()) {}
  double now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  bool isVirtual() const override { return false; }

 private:
  std::chrono::steady_clock::time_point start_;
};

class VirtualClock final : public FrameClock {
 public:
  explicit VirtualClock(double stepSeconds = 1.0 / 60.0) : step_(stepSeconds) {}
  double now() override { return now_; }
  void frameDone() override { now_ += step_; }
  bool isVirtual() const override { return true; }
  void setStep(double seconds) { step_ = seconds; }
  double step() const { return step_; }
  // Moves the clock forward outside the frame rhythm (the app sat in the
  // background, say).
  void advance(double seconds) { now_ += seconds; }

 private:
  double step_;
  double now_ = 0;
};

}  // namespace engine
