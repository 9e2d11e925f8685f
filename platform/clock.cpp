/*
 * Two time sources: a closure over a captured steady start, unaffected by system clock changes,
 * and the system clock's epoch seconds.
 */
#include "platform/clock.h"

#include <chrono>

namespace platform {

RealClock steadyClockFromNow() {
  const auto start = std::chrono::steady_clock::now();
  return [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
}

double systemWallSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace platform
