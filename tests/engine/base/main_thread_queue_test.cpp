/*
 * Posts actions to the queue from other threads and from running actions, then drains it on the
 * test's own thread. Order is promised per producer, not between producers, and drain() returns
 * how many actions it ran, which the tests use to know when they are done.
 */
#include "engine/base/main_thread_queue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/base/console.h"

namespace engine {
namespace {

TEST(MainThreadQueue, RunsActionsFromManyThreadsInPostingOrderPerThread) {
  MainThreadQueue queue;
  std::vector<int> seen;
  static constexpr int kThreads = 4, kEach = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it while the thread runs.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) queue.post([&seen, t, i] { seen.push_back(t * kEach + i); });
    });
  }
  // Draining overlaps with posting. Actions run here on the draining thread, so seen needs no
  // lock.
  size_t ran = 0;
  while (ran < size_t{kThreads * kEach}) ran += queue.drain();
  for (auto& th : threads) th.join();
  ASSERT_EQ(seen.size(), size_t{kThreads * kEach});
  std::vector<int> last(kThreads, -1);
  for (int v : seen) {
    // Values encode their producer: 1003 is item 3 of thread 2.
    EXPECT_GT(v % kEach, last[v / kEach] ) << "out of order within one producer";
    last[v / kEach] = v % kEach;
  }
  EXPECT_TRUE(queue.empty());
}

TEST(MainThreadQueue, ActionPostedWhileDrainingWaitsForNextDrain) {
  MainThreadQueue queue;
  int runs = 0;
  queue.post([&] { ++runs; queue.post([&] { ++runs; }); });
  EXPECT_EQ(queue.drain(), 1u);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(queue.drain(), 1u);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(queue.drain(), 0u);
}

TEST(MainThreadQueue, ThrowingActionIsLoggedAndTheRestStillRun) {
  ConsoleCapture capture;
  console::setEchoToStderr(false);
  MainThreadQueue queue;
  int after = 0;
  queue.post([] { throw std::runtime_error("boom"); });
  queue.post([&] { ++after; });
  // The action that throws counts as run, hence 2.
  EXPECT_EQ(queue.drain(), 2u);
  console::setEchoToStderr(true);
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(capture.contains(LogLevel::Error, "boom"));
}

}  // namespace
}  // namespace engine
