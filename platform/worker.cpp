/*
 * Runs posted tasks one at a time on a dedicated thread, taken from a map ordered by due time.
 * post() and runQueuedNow() change the map under mutex_ and signal changed_; run() sleeps on that
 * same condition variable, takes the front entry and releases the lock while the task executes.
 * The destructor sets stop_, which ends the loop, and then joins.
 */
#include "platform/worker.h"

#include <cmath>
#include <exception>
#include <string>

#include "engine/base/console.h"

namespace platform {

// thread_ is declared last in the class, so the mutex, the map and the flags are constructed
// before run() uses them.
Worker::Worker() : thread_([this] { run(); }) {}

Worker::~Worker() {
  std::multimap<Clock::time_point, Task> dropped;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    dropped.swap(tasks_);
  }
  changed_.notify_all();
  thread_.join();
  // `dropped` goes here, on the destroying thread.
}

void Worker::post(Task task, double delaySeconds) {
  if (!task) return;
  if (!(delaySeconds > 0)) delaySeconds = 0;  // also NaN
  // Capped at ten years so the time point cannot overflow.
  const auto delay = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(std::fmin(delaySeconds, 3.15e8)));
  {
    std::lock_guard lock(mutex_);
    if (stop_) return;
    tasks_.emplace(Clock::now() + delay, std::move(task));
  }
  changed_.notify_all();
}

void Worker::waitUntilIdle() {
  // Taken once, before the wait, so tasks falling due during it do not prolong it.
  const auto now = Clock::now();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stop_ || (!running_ && (tasks_.empty() || tasks_.begin()->first > now)); });
}

void Worker::runQueuedNow() {
  {
    std::lock_guard lock(mutex_);
    std::multimap<Clock::time_point, Task> due;
    const auto now = Clock::now();
    // Equal keys keep their insertion order, which is the old due order.
    for (auto& [at, task] : tasks_) due.emplace(now, std::move(task));
    tasks_ = std::move(due);
  }
  changed_.notify_all();
  waitUntilIdle();
}

void Worker::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stop_) return;
    if (tasks_.empty()) {
      changed_.wait(lock);
      continue;
    }
    const auto due = tasks_.begin()->first;
    if (due > Clock::now()) {
      // A notify ends this wait early, so a newly posted earlier task is seen when the loop reads
      // the front again.
      changed_.wait_until(lock, due);
      continue;
    }
    Task task = std::move(tasks_.begin()->second);
    tasks_.erase(tasks_.begin());
    running_ = true;
    lock.unlock();
    try {
      task();
    } catch (const std::exception& e) {
      engine::console::error(std::string("platform worker: a task failed: ") + e.what());
    } catch (...) {
      engine::console::error("platform worker: a task failed");
    }
    task = nullptr;  // its captures go before the idle signal
    lock.lock();
    running_ = false;
    changed_.notify_all();
  }
}

}  // namespace platform
