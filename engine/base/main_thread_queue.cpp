/*
 * Moves actions from posting threads to the draining one: post() appends under the mutex and
 * lowers empty_, and drain() swaps the whole list out under that mutex.
 */
#include "engine/base/main_thread_queue.h"

#include <exception>
#include <string>

#include "engine/base/console.h"

namespace engine {

void MainThreadQueue::post(Action action) {
  if (!action) return;
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(action));
  empty_.store(false, std::memory_order_release);
}

size_t MainThreadQueue::drain() {
  if (empty_.load(std::memory_order_acquire)) return 0;
  std::vector<Action> staged;
  {
    // The lock ends before the first action runs, so an action may call post() without deadlock.
    std::lock_guard lock(mutex_);
    staged.swap(queue_);
    empty_.store(true, std::memory_order_release);
  }
  for (Action& action : staged) {
    try {
      action();
    } catch (const std::exception& e) {
      console::error(std::string("main-thread action failed: ") + e.what());
    } catch (...) {
      console::error("main-thread action failed: unknown error");
    }
  }
  return staged.size();
}

}  // namespace engine
