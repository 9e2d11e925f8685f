/*
 * Checks coroutines and named timers that run on a component, with time driven by the fixture's
 * clock. A test starts a routine on the host, which runs at once up to its first wait, then steps
 * frames or seconds and looks at locals that the routine changes through pointers or reference
 * captures. Those locals and the lambdas themselves must outlive the routine. Later tests add
 * promises, futures and tasks, whose results and failures travel back through the same waits.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "tests/support/world_fixture.h"

using namespace engine;

namespace {

// Empty on purpose of use: routines and timers are started on a component, and this one adds no
// behaviour of its own.
struct Host : Component {};

// Writes the time only after the wait has ended, so callers preset *when to -1 and read a negative
// value as still waiting.
Routine waitThenMark(double seconds, TimeSource source, double* when, const World* w) {
  co_await WaitFor(seconds, source);
  *when = w->time().realtimeSinceStartup;
}

// Has no end of its own: it counts once when started and once per resumed frame, until its host
// stops it.
Routine frames(int* count) {
  for (;;) {
    ++*count;
    co_await NextFrame{};
  }
}

}  // namespace

class Routines : public test::WorldFixture {
 protected:
  Host& host() {
    // Creates the host on first use, and a new one if the handle has gone empty because the object
    // was destroyed.
    if (!host_) host_ = Handle<Host>(&world().createObject("host").addComponent<Host>());
    return *host_;
  }
  Handle<Host> host_;
};

TEST_F(Routines, GameWaitsStretchWithTimeScaleAndHoldAtZero) {
  clock().setStep(0.01);
  // A game second at scale 0.5 takes 1 / 0.5 = 2 real seconds; real waits ignore the scale, even
  // at 0. The tolerance of 0.03 is three clock steps of 0.01.
  struct Case {
    double scale;
    TimeSource source;
    double expectedReal;
  } cases[] = {{1, TimeSource::Game, 1.0}, {0.5, TimeSource::Game, 2.0}, {0.5, TimeSource::Real, 1.0},
               {0, TimeSource::Real, 1.0}};
  for (auto c : cases) {
    world().setTimeScale(c.scale);
    double when = -1;
    const double start = world().time().realtimeSinceStartup;
    host().startRoutine(waitThenMark(1.0, c.source, &when, &world()));
    // Must outlast the longest expected wait, 2 seconds, or the check on when would fail.
    runFor(3.0);
    ASSERT_GE(when, 0) << "scale " << c.scale;
    EXPECT_NEAR(when - start, c.expectedReal, 0.03) << "scale " << c.scale;
  }
  world().setTimeScale(0);
  double when = -1;
  host().startRoutine(waitThenMark(0.1, TimeSource::Game, &when, &world()));
  runFor(5.0);
  EXPECT_LT(when, 0) << "a game wait holds while the time scale is 0";
}

TEST_F(Routines, RunsAtOnceThenOncePerFrameAndStopsWithItsObject) {
  int count = 0;
  host().startRoutine(frames(&count), "frames");
  EXPECT_EQ(count, 1) << "runs to its first wait inside startRoutine";
  // One count from the start plus three frames gives 4.
  runFrames(3);
  EXPECT_EQ(count, 4);
  host().gameObject().setActive(false);
  runFrames(2);
  host().gameObject().setActive(true);
  runFrames(2);
  EXPECT_EQ(count, 4) << "deactivation stops routines for good";
  // A start counts immediately, giving 5; the stop by name comes before a frame can add more. The
  // unnamed start below gives 6 in the same way, and destroying the object ends it.
  host().startRoutine(frames(&count), "frames");
  host().stopRoutine("frames");
  runFrames(2);
  EXPECT_EQ(count, 5);
  host().startRoutine(frames(&count));
  world().destroyImmediate(host().gameObject());
  runFrames(2);
  EXPECT_EQ(count, 6);
}

TEST_F(Routines, ZeroSecondWaitEndsNextFrameAndChildrenAreAwaited) {
  std::vector<std::string> log;
  // A lambda coroutine reaches its captures through the lambda object, so child and parent have to
  // stay alive as locals until their routines are done.
  auto child = [&]() -> Routine {
    log.push_back("child-start");
    co_await NextFrame{};
    co_await NextFrame{};
    log.push_back("child-end");
  };
  auto parent = [&]() -> Routine {
    co_await WaitSeconds{0};
    log.push_back("after-zero");
    co_await child();
    log.push_back("parent-end");
  };
  host().startRoutine(parent());
  EXPECT_TRUE(log.empty());
  // Frame 1 ends the zero wait and, without a further pause, runs the child to its first wait.
  // Frames 2 and 3 take the child to its end, and the parent resumes in frame 4.
  runFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"after-zero", "child-start"}));
  runFrames(2);
  EXPECT_EQ(log.back(), "child-end");
  runFrames(1);
  EXPECT_EQ(log.back(), "parent-end");
}

TEST_F(Routines, ExceptionEndsOnlyThatRoutine) {
  int count = 0;
  auto bad = []() -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("kaboom");
  };
  host().startRoutine(bad());
  host().startRoutine(frames(&count));
  // The bad routine throws when it resumes; the other still reaches 1 + 3 = 4.
  runFrames(3);
  EXPECT_TRUE(console().contains(LogLevel::Error, "kaboom"));
  EXPECT_EQ(count, 4);
}

TEST_F(Routines, NamedTimersCancelAndSurviveDeactivation) {
  int fired = 0;
  // Two timers share a name, and one cancel must leave neither to fire. Adding 1 or 10 tells which
  // timer ran.
  host().schedule("TimeOut", 0.5, [&] { ++fired; }, TimeSource::Real);
  host().schedule("TimeOut", 0.7, [&] { ++fired; }, TimeSource::Real);
  host().schedule("Other", 0.2, [&] { fired += 10; }, TimeSource::Game);
  EXPECT_TRUE(host().isScheduled("TimeOut"));
  host().gameObject().setActive(false);
  // At 0.3 seconds only the 0.2 timer is due, and it fires although its object is inactive.
  runFor(0.3);
  EXPECT_EQ(fired, 10);
  host().cancelScheduled("TimeOut");
  EXPECT_FALSE(host().isScheduled("TimeOut"));
  runFor(1.0);
  EXPECT_EQ(fired, 10);
}

TEST_F(Routines, TasksCompleteFailAndTimeOut) {
  Promise<int> p;
  Outcome<int> got;
  bool resumed = false;
  // Waiting through within turns time-out and failure into an Outcome value, so this routine needs
  // no try block, unlike a wait on the bare future.
  auto waiter = [&](Future<int> f, double timeout) -> Routine {
    got = co_await f.within(timeout, TimeSource::Real);
    resumed = true;
  };
  host().startRoutine(waiter(p.future(), 5));
  runFrames(2);
  EXPECT_FALSE(resumed);
  EXPECT_TRUE(p.resolve(7));
  EXPECT_FALSE(p.resolve(8)) << "only the first completion counts";
  runFrames(1);
  ASSERT_TRUE(resumed);
  EXPECT_TRUE(got.completed());
  EXPECT_EQ(*got.value, 7);

  Promise<int> never;
  resumed = false;
  host().startRoutine(waiter(never.future(), 0.5));
  // 0.4 seconds lies before the limit of 0.5, and 0.4 + 0.2 = 0.6 lies past it.
  runFor(0.4);
  EXPECT_FALSE(resumed);
  runFor(0.2);
  EXPECT_TRUE(resumed);
  EXPECT_TRUE(got.timedOut());

  Promise<int> failing;
  resumed = false;
  host().startRoutine(waiter(failing.future(), 5));
  failing.reject("no network");
  runFrames(1);
  EXPECT_TRUE(got.failed());
  EXPECT_EQ(got.errorMessage(), "no network");
}

TEST_F(Routines, TaskCoroutineCarriesValueAndFailureAndUnobservedFailuresAreReported) {
  auto compute = [](int x) -> Task<int> {
    co_await NextFrame{};
    if (x < 0) throw std::runtime_error("negative");
    co_return x * 2;
  };
  Future<int> ok = host().startTask(compute(21));
  runFrames(2);
  ASSERT_TRUE(ok.ready());
  EXPECT_EQ(ok.get(), 42);

  int rethrown = 0;
  // Awaiting the future directly rethrows the task's exception here, inside the waiting routine.
  auto awaitFailure = [&](Future<int> f) -> Routine {
    try {
      co_await f;
    } catch (const std::runtime_error&) {
      ++rethrown;
    }
  };
  host().startRoutine(awaitFailure(host().startTask(compute(-1))));
  runFrames(3);
  EXPECT_EQ(rethrown, 1);

  int unobserved = 0;
  // The handler captures a local counter, so the previous handler must be put back before the test
  // returns.
  auto previous = setUnobservedFailureHandler([&](std::exception_ptr) { ++unobserved; });
  {
    // The scope ends the promise with its failure unread, which is the one report counted below.
    Promise<void> lost;
    lost.reject("nobody looks");
  }
  {
    auto stopped = host().startTask(compute(5));
    // The task is still at its first wait when its host goes, so it can end only by cancellation.
    world().destroyImmediate(host().gameObject());
    runFrames(2);
    EXPECT_TRUE(stopped.failed()) << "a stopped task fails its future as cancelled";
  }
  setUnobservedFailureHandler(previous);
  EXPECT_EQ(unobserved, 1) << "cancellation is not reported";
}

TEST_F(Routines, EndOfFrameRunsAfterLateUpdate) {
  std::vector<std::string> log;
  struct Late : Component {
    std::vector<std::string>* log = nullptr;
    void lateUpdate() override {
      if (log) log->push_back("late");
    }
  };
  auto& l = world().createObject("l").addComponent<Late>();
  l.log = &log;
  auto eof = [&]() -> Routine {
    co_await EndOfFrame{};
    log.push_back("eof");
  };
  // Lets the component pass its first frame, then clears the log so that it holds the tested frame
  // alone.
  runFrames(1);
  log.clear();
  l.startRoutine(eof());
  runFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"late", "eof"}));
  // The component outlives the local vector, so its pointer is cleared before the vector goes
  // away.
  l.log = nullptr;
}

TEST_F(Routines, WaitUntilWrittenInline) {
  int flag = 0;
  int resumed = 0;
  auto r = [&]() -> Routine {
    // The predicate reads flag by reference whenever it is checked. A flag of 1 passes the first
    // wait but not the second, so resumed stops at 1 until flag is 2.
    co_await WaitUntil{[&flag] { return flag > 0; }};
    ++resumed;
    co_await WaitUntil{[&flag] { return flag > 1; }};
    ++resumed;
  };
  host().startRoutine(r());
  runFrames(3);
  EXPECT_EQ(resumed, 0);
  flag = 1;
  runFrames(1);
  EXPECT_EQ(resumed, 1);
  flag = 2;
  runFrames(2);
  EXPECT_EQ(resumed, 2);
}
