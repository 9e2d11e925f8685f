#pragma once
// Build constants, fixed for a build.

#include <atomic>

namespace ink {

struct Constants {
  // Test build switch: debug log and frame profiler, the "test_" prefix of
  // the advert configuration key, the test mode of the UnityAds client.
  // Set by the CMake option INK_TEST_MODE (off by default); tests may switch it.
  // Atomic: logging reads it on the event logger's workers.
  static inline std::atomic<bool> TEST_MODE =
#ifdef INK_TEST_MODE
      true;
#else
      false;
#endif
  static constexpr int APP_VERSION_CODE = 1;
  static constexpr bool ENABLE_ADJUST = true;
  static constexpr double FIREBASE_LOAD_TIMEOUT = 5;  // seconds
  static constexpr int MAX_LEVEL = 115;
  static constexpr bool ENABLE_LANGUAGE = false;
};

// Switches Constants::TEST_MODE for the life of a scope (tests).
class ScopedTestMode {
 public:
  explicit ScopedTestMode(bool on) : previous_(Constants::TEST_MODE) { Constants::TEST_MODE = on; }
  ~ScopedTestMode() { Constants::TEST_MODE = previous_; }
  ScopedTestMode(const ScopedTestMode&) = delete;
  ScopedTestMode& operator=(const ScopedTestMode&) = delete;

 private:
  bool previous_;
};

}  // namespace ink
