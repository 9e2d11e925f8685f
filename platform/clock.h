#pragma once
// Clocks of the platform stand-ins.
//
// A RealClock answers real seconds since some start (the client's creation
// by default); the records in the data folder stamp their lines with it.
// A WallClock answers seconds since 1970-01-01 UTC; fetch times, cache
// expiry and throttling use it because they outlive one run.
// Both may be called from any thread, also by the clients' worker threads,
// so an injected clock must be thread-safe.

#include <functional>

namespace platform {

using RealClock = std::function<double()>;
using WallClock = std::function<double()>;

// A steady clock that reads 0 now.
RealClock steadyClockFromNow();

// The system's wall clock in seconds since 1970-01-01 UTC.
double systemWallSeconds();

}  // namespace platform
