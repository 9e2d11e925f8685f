#pragma once
// One worker thread that runs tasks when they fall due, in due order (tasks
// due at the same moment run in posting order). The stand-ins complete
// their asynchronous operations on it, as the vendor clients complete
// theirs on threads of their own.
//
// post() and waitUntilIdle() may be called from any thread; waitUntilIdle()
// not from a task. Destroying the worker drops the tasks that have not
// started (they never run) and joins the thread after the running task;
// never destroy it from one of its own tasks. A task that throws is logged
// as an engine console error.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace platform {

class Worker {
 public:
  using Task = std::function<void()>;

  Worker();
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Runs `task` on the worker after `delaySeconds` of real time (0: at once).
  void post(Task task, double delaySeconds = 0);

  // Blocks until every task due by now has run (later ones are left).
  void waitUntilIdle();

  // Makes every queued task due at once, keeping their order, then waits
  // until idle: what a test calls where the real service would take its
  // time, so that nothing in it depends on the timing of threads.
  void runQueuedNow();

 private:
  using Clock = std::chrono::steady_clock;
  void run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::multimap<Clock::time_point, Task> tasks_;
  bool running_ = false;  // a task is running
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace platform
