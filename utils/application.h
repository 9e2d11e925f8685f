#pragma once
// App-wide settings the game reads.
//
// targetFrameRate: the frame rate the app asks for, in frames per second;
// -1 (the default) when none is set, as the platform reports it. The frame
// loop does not pace itself by it (a window presents with vsync, headless
// runs go as fast as they can); it is what the app requests and what the
// frame profiler shows. Main thread only.

namespace ink {

class Application {
 public:
  static int targetFrameRate() { return s_TargetFrameRate; }
  static void setTargetFrameRate(int fps) { s_TargetFrameRate = fps; }

 private:
  static inline int s_TargetFrameRate = -1;
};

}  // namespace ink
