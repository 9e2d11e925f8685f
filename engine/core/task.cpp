/*
 * Turns exception pointers into text and passes task failures nobody observed to one process-wide
 * handler. While no handler is set, they go to the engine console as errors.
 */
#include "engine/core/task.h"

#include <mutex>

#include "engine/base/console.h"

namespace engine {

namespace {
std::mutex g_handlerMutex;
UnobservedFailureHandler& handlerSlot() {
  static UnobservedFailureHandler h;  // the process's one handler
  return h;
}
}  // namespace

std::string describe(const std::exception_ptr& error) {
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

UnobservedFailureHandler setUnobservedFailureHandler(UnobservedFailureHandler handler) {
  std::lock_guard lock(g_handlerMutex);
  return std::exchange(handlerSlot(), std::move(handler));
}

namespace detail {
void reportUnobserved(std::exception_ptr error) {
  UnobservedFailureHandler h;
  {
    // The handler is copied under the lock but called after its release, so it can call
    // setUnobservedFailureHandler itself without deadlocking.
    std::lock_guard lock(g_handlerMutex);
    h = handlerSlot();
  }
  if (h) {
    h(error);
  } else {
    console::error("unobserved task failure: " + describe(error));
  }
}
}  // namespace detail

}  // namespace engine
