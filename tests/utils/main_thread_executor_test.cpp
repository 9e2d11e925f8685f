/*
 * Drives the main-thread action queue through a test world. Actions enter with ExecuteInUpdate or
 * InvokeInUpdate, from the main thread or from workers, and wait until a frame run by runFrames
 * finds an active dispatcher. Initialize supplies that dispatcher, so a test that skips it sees
 * its actions wait. The tests check order, which frame an action runs in, what happens to dead
 * owners, and that one throwing action does not stop the others.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "tests/support/world_fixture.h"
#include "utils/constants.h"
#include "utils/main_thread_executor.h"
#include "utils/utils_components.h"

using namespace ink;
using engine::Handle;
using engine::LogLevel;
using engine::SceneObject;
using engine::Trackable;

namespace {

// Empty on purpose: it only gives an action an owner whose lifetime a test can end.
struct ExecutorOwner : engine::Component {};

class MainThreadExecutorTest : public test::WorldFixture {
 protected:
  void SetUp() override {
    RegisterUtilsComponents(world().registry());
    owner_ = &world().createObject("ExecutorOwner").addComponent<ExecutorOwner>();
  }
  // The queue outlives this World: run whatever a failed test left in it
  // while what it refers to still exists.
  void TearDown() override {
    // A test may have made no dispatcher or disabled its own, and without an active one the frames
    // below would drain nothing. Two frames are run because an action queued by another action
    // waits for the frame after.
    MainThreadExecutor::Initialize();
    runFrames(2);
  }

  Handle<Trackable> owner() { return Handle<Trackable>(owner_); }
  // The result must include disabled dispatchers: after one is disabled and another made, a test
  // expects two.
  std::vector<MainThreadExecutor*> dispatchers() { return world().findObjectsOfType<MainThreadExecutor>(true); }

  ExecutorOwner* owner_ = nullptr;
};

TEST_F(MainThreadExecutorTest, ActionQueuedBeforeInitializeRunsInTheFirstFrameAfterIt) {
  int ran = 0;
  MainThreadExecutor::ExecuteInUpdate(owner(), [&] { ++ran; });
  runFrames(3);
  EXPECT_EQ(ran, 0);  // no dispatcher yet: it waits
  EXPECT_FALSE(MainThreadExecutor::IsActive());

  MainThreadExecutor::Initialize();
  ASSERT_TRUE(MainThreadExecutor::IsActive());
  runFrames(1);
  EXPECT_EQ(ran, 1);
  // Further frames show that the action left the queue when it ran and is not repeated.
  runFrames(3);
  EXPECT_EQ(ran, 1);
}

TEST_F(MainThreadExecutorTest, InitializeMakesOnePersistentDispatcherAndAFreshOneAfterDisabling) {
  MainThreadExecutor::Initialize();
  // The second call finds an active dispatcher and adds none.
  MainThreadExecutor::Initialize();
  ASSERT_EQ(dispatchers().size(), 1u);
  MainThreadExecutor* first = MainThreadExecutor::instance.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject().name(), "MainThreadExecutor");
  EXPECT_EQ(first->gameObject().scene(), engine::kPersistentScene);

  first->setEnabled(false);
  EXPECT_FALSE(MainThreadExecutor::IsActive());
  int ran = 0;
  MainThreadExecutor::ExecuteInUpdate(owner(), [&] { ++ran; });
  runFrames(2);
  EXPECT_EQ(ran, 0);  // a disabled dispatcher runs nothing

  // The disabled dispatcher is left as it is and a new one takes over, with the action still
  // waiting in the queue.
  MainThreadExecutor::Initialize();
  EXPECT_EQ(dispatchers().size(), 2u);
  EXPECT_NE(MainThreadExecutor::instance.get(), first);
  runFrames(1);
  EXPECT_EQ(ran, 1);
}

TEST_F(MainThreadExecutorTest, ActionsWithoutALiveTargetNeverRun) {
  ScopedTestMode on(true);
  MainThreadExecutor::Initialize();
  SceneObject& doomed = world().createObject("Doomed");
  Handle<Trackable> doomedOwner(&doomed.addComponent<ExecutorOwner>());
  std::vector<std::string> ran;
  MainThreadExecutor::ExecuteInUpdate([&] { ran.push_back("unbound"); });
  MainThreadExecutor::ExecuteInUpdate(Handle<Trackable>(), [&] { ran.push_back("none"); });
  MainThreadExecutor::ExecuteInUpdate(doomedOwner, [&] { ran.push_back("doomed"); });
  MainThreadExecutor::ExecuteInUpdate(owner(), [&] { ran.push_back("live"); });
  // An empty action with a live owner must pass without disturbing the others.
  MainThreadExecutor::ExecuteInUpdate(owner(), nullptr);
  // The owner dies after its action was queued, so liveness has to be checked when the action is
  // due, not only on entry.
  world().destroyImmediate(doomed);
  runFrames(3);

  EXPECT_EQ(ran, (std::vector<std::string>{"live"}));
  // Five actions go in and four of them never run, yet one warning is expected: not every dropped
  // action is reported.
  EXPECT_EQ(console().count("skipped an action bound to no object"), 1u);
  EXPECT_TRUE(console().contains(LogLevel::Warning, "MainThreadExecutor: skipped an action bound to no object"));
}

TEST_F(MainThreadExecutorTest, ThrowingActionIsLoggedInEveryBuildAndTheRestOfTheFrameStillRuns) {
  ScopedTestMode off(false);  // a release build: the error still reaches the console
  MainThreadExecutor::Initialize();
  runFrames(1);
  std::vector<std::string> ran;
  MainThreadExecutor::ExecuteInUpdate(owner(), [&] { ran.push_back("a"); });
  MainThreadExecutor::ExecuteInUpdate(owner(), [] { throw std::runtime_error("boom"); });
  // An int has no what() text, so this one must come out as "unknown error".
  MainThreadExecutor::ExecuteInUpdate(owner(), [] { throw 7; });
  MainThreadExecutor::ExecuteInUpdate(owner(), [&] { ran.push_back("b"); });
  runFrames(1);

  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(console().contains(LogLevel::Error, "MainThreadExecutor error:boom"));
  EXPECT_TRUE(console().contains(LogLevel::Error, "MainThreadExecutor error:unknown error"));
  size_t errors = 0;
  // Each comparison adds 0 or 1. A total of 2 for two throws shows that no error is logged twice.
  for (const auto& line : console().lines()) errors += line.level == LogLevel::Error;
  EXPECT_EQ(errors, 2u);
}

TEST_F(MainThreadExecutorTest, ActionQueuedByAnActionRunsInTheNextFrame) {
  MainThreadExecutor::Initialize();
  runFrames(1);
  std::vector<int64_t> frames;
  MainThreadExecutor::ExecuteInUpdate(owner(), [&] {
    frames.push_back(world().time().frameCount);
    // Queued while the dispatcher is working through its frame. An action that keeps requeuing
    // itself therefore gets one turn per frame and cannot hold a frame up for ever.
    MainThreadExecutor::ExecuteInUpdate(owner(), [&] { frames.push_back(world().time().frameCount); });
  });
  runFrames(1);
  ASSERT_EQ(frames.size(), 1u);
  runFrames(1);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1], frames[0] + 1);
}

TEST_F(MainThreadExecutorTest, InvokeInUpdateCallsEveryListenerInOrder) {
  ScopedTestMode on(true);
  MainThreadExecutor::Initialize();
  std::vector<std::string> ran;
  // The throwing and the empty listener sit in the middle, so "last" is reached only if each
  // listener is guarded on its own.
  MainThreadExecutor::Event event{[&] { ran.push_back("first"); },
                                  [] { throw std::runtime_error("listener"); },
                                  nullptr,
                                  [&] { ran.push_back("last"); }};
  // Unlike ExecuteInUpdate without an owner, this form without one does run its listeners.
  MainThreadExecutor::InvokeInUpdate(event);
  event.clear();  // the queued copy is what runs
  SceneObject& doomed = world().createObject("Doomed");
  Handle<Trackable> doomedOwner(&doomed.addComponent<ExecutorOwner>());
  MainThreadExecutor::InvokeInUpdate(doomedOwner, {[&] { ran.push_back("doomed"); }});
  MainThreadExecutor::InvokeInUpdate(owner(), {[&] { ran.push_back("bound"); }});
  world().destroyImmediate(doomed);
  EXPECT_TRUE(ran.empty());
  runFrames(1);

  EXPECT_EQ(ran, (std::vector<std::string>{"first", "last", "bound"}));
  EXPECT_TRUE(console().contains(LogLevel::Error, "MainThreadExecutor error:listener"));
}

TEST_F(MainThreadExecutorTest, ActionsFromSeveralThreadsAllRunInOneFrameOnTheMainThread) {
  MainThreadExecutor::Initialize();
  runFrames(1);
  constexpr int kThreads = 4;
  constexpr int kEach = 250;
  const std::thread::id mainThread = std::this_thread::get_id();
  struct Record {
    int thread;
    int seq;
    int64_t frame;
    bool onMain;
  };
  std::vector<Record> records;  // written by the actions: main thread only
  const Handle<Trackable> target = owner();
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    // t is copied because the loop changes it while the thread is already running.
    producers.emplace_back([&, t, target] {
      for (int i = 0; i < kEach; ++i) {
        // t and i are copied again, since the action runs after this thread and its loop have
        // ended. What is captured by reference belongs to the test body, which is still there when
        // the frame runs.
        MainThreadExecutor::ExecuteInUpdate(target, [&, t, i] {
          records.push_back({t, i, world().time().frameCount, std::this_thread::get_id() == mainThread});
        });
      }
    });
  }
  // Joining first means all 4 x 250 = 1000 actions are queued before the frame starts.
  for (auto& p : producers) p.join();
  EXPECT_TRUE(records.empty());
  runFrames(1);

  ASSERT_EQ(records.size(), static_cast<size_t>(kThreads * kEach));
  // Holds the sequence number due next from each thread. Threads may interleave freely, so (0,0),
  // (1,0), (0,1) passes, but (0,1) before (0,0) fails.
  std::vector<int> next(kThreads, 0);
  for (const Record& r : records) {
    EXPECT_TRUE(r.onMain);
    EXPECT_EQ(r.frame, records.front().frame);
    EXPECT_EQ(r.seq, next[static_cast<size_t>(r.thread)]++) << "thread " << r.thread;  // each thread's own order
  }
}

TEST_F(MainThreadExecutorTest, ActionsRunInTheOrderTheQueueTookThem) {
  MainThreadExecutor::Initialize();
  std::vector<std::string> ran;
  const Handle<Trackable> target = owner();
  for (const char* name : {"worker one", "worker two", "worker three"}) {
    // Joining at once finishes the worker's call before the main thread queues its own action,
    // which fixes one overall order to compare with.
    std::thread([&, name, target] { MainThreadExecutor::ExecuteInUpdate(target, [&, name] { ran.push_back(name); }); })
        .join();
    MainThreadExecutor::ExecuteInUpdate(target, [&, name] { ran.push_back(std::string("main after ") + name); });
  }
  runFrames(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"worker one", "main after worker one", "worker two",
                                           "main after worker two", "worker three", "main after worker three"}));
}

}  // namespace
