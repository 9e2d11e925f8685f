#pragma once
// Thread hand-off: other threads queue work that the main thread runs.
//
// post() may be called from any thread. drain() is called by the frame loop
// on the main thread once per frame (after input, before the frame steps);
// it runs, in posting order, the actions queued before it began. Actions
// posted while it runs wait for the next drain. An action that throws is
// logged as an error and the remaining actions still run. An idle drain
// takes no lock and allocates nothing.
//
// The engine owns one queue; code that can outlive the engine (worker
// threads of vendor stand-ins) holds a std::weak_ptr to it.

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
 public:
  using Action = std::function<void()>;

  void post(Action action);
  // Runs the queued actions; answers how many ran (thrown ones included).
  size_t drain();
  bool empty() const { return empty_.load(std::memory_order_acquire); }

 private:
  mutable std::mutex mutex_;
  std::vector<Action> queue_;
  std::atomic<bool> empty_{true};
};

}  // namespace engine
