/*
 * Drives a TweenService by hand with chosen time steps and compares values, callbacks and
 * lifetimes with numbers worked out beforehand. A test builds a tween with to(), chains settings
 * on the builder, then calls update(), which reads the getter and feeds the setter. Settings have
 * to be chained before the first update, because a started tween ignores them. A tween ends either
 * by completing or by being killed, and the fixture's counters tell the two apart.
 */
#include "engine/tween/tween_service.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/base/console.h"

namespace engine {
namespace {

// A target whose lifetime the service can follow through Trackable, so that a test can destroy it
// in the middle of a tween.
struct Box : Trackable {
  float x = 0;
  Vec3 position;
  float getX() const { return x; }
  void setX(float v) { x = v; }
};

// One float driven by targetless tweens, with counts of what happened to it.
class TweenTest : public ::testing::Test {
 protected:
  // The tween stays in the service even if the returned builder is dropped. Assigning x directly
  // does not raise sets, so a test may move it between updates.
  TweenBuilder<float> tweenX(float end, float seconds) {
    return tweens.to<float>([this] { return x; }, [this](float v) { x = v; ++sets; }, end, seconds);
  }
  // Templated so that it also accepts what delayedCall returns. A callback set later for the same
  // event replaces the one installed here.
  template <class B>
  B& counted(B& builder) {
    builder.onStart([this] { ++starts; })
        .onStepComplete([this] { ++steps; })
        .onComplete([this] { ++completes; })
        .onKill([this] { ++kills; });
    return builder;
  }
  // Moves game and real time by the same dt; tests that need the clocks to differ call
  // tweens.update themselves.
  void run(float dt, int updates = 1) {
    for (int i = 0; i < updates; ++i) tweens.update(dt, dt);
  }

  TweenService tweens;
  float x = 0;
  int sets = 0, starts = 0, steps = 0, completes = 0, kills = 0;
};

// The steps need not fit the duration: 1 s by 0.3 s stands at 0.9 s after three updates, and the
// fourth, at 1.2 s, has to stop on exactly 10 instead of overshooting.
TEST_F(TweenTest, FollowsTheEaseAndLandsExactlyOnTheEndWhenTheStepDoesNotDivideTheDuration) {
  struct Case {
    float from, to, duration, step, delay;
    Ease ease;
  };
  const Case cases[] = {
      {0, 10, 1.0f, 0.3f, 0, Ease::OutQuad},
      {0.1f, 0.7f, 0.5f, 0.07f, 0, Ease::Linear},
      {-3, 250, 0.25f, 0.1f, 0, Ease::OutExpo},
      {5, 1, 2.0f, 1.0f / 60.0f, 0, Ease::InOutBack},
      {0, 1, 0.3f, 0.05f, 0.1f, Ease::InOutElastic},
      {2, 3, 0.7f, 0.11f, 0.35f, Ease::InExpo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " in " << c.duration << " by " << c.step
                                    << " after " << c.delay);
    x = c.from;
    completes = 0;
    auto t = tweenX(c.to, c.duration).ease(c.ease).delay(c.delay);
    counted(t);
    double time = 0;
    const double delay = static_cast<double>(c.delay);
    while (t.alive()) {
      run(c.step);
      time += static_cast<double>(c.step);
      if (t.alive()) {
        // Time left over from the delay counts towards the ease. With a delay of 0.35 and a step
        // of 0.11 the fourth update reaches 0.44, so the tween must already be 0.09 s in.
        const float k = ease(c.ease, static_cast<float>(std::max(time - delay, 0.0) / static_cast<double>(c.duration)));
        EXPECT_NEAR(x, c.from + (c.to - c.from) * k, 1e-4f);
        EXPECT_EQ(completes, 0);
      }
      // Bounds the loop, so a tween that does not finish near its due time fails here instead of
      // hanging the test.
      ASSERT_LT(time, delay + static_cast<double>(c.duration) + 2.0 * static_cast<double>(c.step));
    }
    EXPECT_EQ(x, c.to);
    EXPECT_EQ(completes, 1);
    const int setsAtEnd = sets;
    run(c.step, 3);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(sets, setsAtEnd);
  }
  EXPECT_EQ(kills, 0);
  EXPECT_EQ(tweens.count(), 0);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndACustomCurveCanReplaceIt) {
  tweenX(1, 1);
  float y = 0;
  tweens.to<float>([&] { return y; }, [&](float v) { y = v; }, 2.0f, 1.0f).ease([](float t) { return t * t * t; });
  // Halfway, the default gives 1 - 0.5 * 0.5 = 0.75, and the cubic gives 0.125 of the way to 2,
  // which is 0.25.
  run(0.5f);
  EXPECT_FLOAT_EQ(x, 0.75f);
  EXPECT_FLOAT_EQ(y, 0.25f);
  run(0.5f);
  EXPECT_EQ(y, 2);
}

TEST(TweenId, KindsNeverMatchEachOtherAndHashAsValues) {
  Trackable object;
  // The number 7, the object 7 and the string "7" stay apart only if the kind takes part in
  // equality.
  const std::vector<TweenId> distinct = {TweenId{}, 7, TweenId::object(7), "7", TweenId::of(object), "card"};
  std::unordered_set<TweenId> set(distinct.begin(), distinct.end());
  EXPECT_EQ(set.size(), distinct.size());
  EXPECT_EQ(TweenId(7), TweenId(int64_t{7}));
  EXPECT_EQ(TweenId("card"), TweenId(std::string("card")));
  EXPECT_EQ(TweenId::of(object), TweenId::object(object.instanceId()));
  EXPECT_TRUE(set.contains(TweenId(std::string_view("7"))));
  EXPECT_FALSE(set.contains(8));
  EXPECT_TRUE(TweenId{}.empty());
}

TEST_F(TweenTest, DelayWaitsThenReadsTheStartValueAndCarriesTheRemainder) {
  auto t = tweenX(10, 1).delay(0.5f).ease(Ease::Linear);
  counted(t);
  run(0.25f);
  EXPECT_EQ(sets, 0);
  EXPECT_EQ(starts, 0);
  x = 2;  // moved by someone else during the delay: the tween starts from here
  // Reaches exactly 0.5 s: the delay is used up with nothing left over, so the tween starts at
  // zero progress.
  run(0.25f);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(x, 2);
  run(0.25f);
  EXPECT_FLOAT_EQ(x, 2 + 8 * 0.25f);
  run(0.6f);  // 0.1 s past the end of the delay in this step, 0.35 s in all
  EXPECT_FLOAT_EQ(x, 2 + 8 * 0.85f);
  run(0.15f);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(starts, 1);
}

TEST_F(TweenTest, StartsOnTheFirstUpdateEvenWithAZeroStep) {
  auto t = tweenX(10, 1).from(4);
  counted(t);
  EXPECT_EQ(x, 0);  // nothing happens before an update
  run(0);
  EXPECT_EQ(x, 4);
  EXPECT_EQ(starts, 1);
  // Once the tween has started, a step of zero does not call the setter again.
  run(0, 3);
  EXPECT_EQ(sets, 1);
  EXPECT_TRUE(t.alive());
}

TEST_F(TweenTest, ZeroDurationSetsTheEndOnItsFirstUpdate) {
  auto t = tweenX(3, 0);
  counted(t);
  // With no duration there is no progress to wait for, so even a zero step lands on the end and
  // completes.
  run(0);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(t.alive());
}

// Steps of 0.25 s hit the end of each loop exactly. The finished loop's end value shows there, and
// the next loop becomes visible one step later. A backward Yoyo loop ends on 0, so an even loop
// count finishes where it started.
TEST_F(TweenTest, LoopsRestartAndYoyoAtKnownTimes) {
  struct Case {
    LoopMode mode;
    int loops;
    std::vector<float> expected;  // after each 0.25 s update; 1 s per loop
    float last;
  };
  const Case cases[] = {
      {LoopMode::Restart, 3, {0.25f, 0.5f, 0.75f, 1, 0.25f, 0.5f, 0.75f, 1, 0.25f, 0.5f, 0.75f, 1}, 1},
      {LoopMode::Yoyo, 3, {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0.25f, 0.5f, 0.75f, 1}, 1},
      {LoopMode::Yoyo, 2, {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.mode == LoopMode::Yoyo ? "yoyo " : "restart ") << c.loops);
    x = 0;
    steps = completes = 0;
    auto t = tweenX(1, 1).ease(Ease::Linear).loops(c.loops, c.mode);
    counted(t);
    for (size_t i = 0; i < c.expected.size(); ++i) {
      run(0.25f);
      EXPECT_FLOAT_EQ(x, c.expected[i]) << "after " << (i + 1) * 0.25 << " s";
      EXPECT_EQ(steps, static_cast<int>((i + 1) / 4));
    }
    EXPECT_EQ(x, c.last);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.alive());

    // The same tween in one big step goes through every loop at once.
    x = 0;
    steps = completes = 0;
    auto big = tweenX(1, 1).ease(Ease::Linear).loops(c.loops, c.mode);
    counted(big);
    // Ten seconds outlast the loops and the surplus is dropped, yet each loop passed on the way
    // still reports its own step.
    run(10);
    EXPECT_EQ(x, c.last);
    EXPECT_EQ(steps, c.loops);
    EXPECT_EQ(completes, 1);
  }
}

TEST_F(TweenTest, InfiniteLoopsNeverCompleteAndCompleteAtTheEndOfTheCurrentLoop) {
  auto t = tweenX(1, 1).ease(Ease::Linear).loops(kInfiniteLoops, LoopMode::Yoyo);
  counted(t);
  run(0.25f, 41);  // 10.25 s
  EXPECT_TRUE(t.isPlaying());
  // Ten loops are over and the 11th, a forward one, is a quarter through, hence x = 0.25 below.
  EXPECT_EQ(steps, 10);
  EXPECT_EQ(completes, 0);
  EXPECT_FLOAT_EQ(x, 0.25f);
  run(1);  // 11.25 s: on the way back
  EXPECT_FLOAT_EQ(x, 0.75f);
  t.complete();
  EXPECT_EQ(x, 0);  // the end of the 12th loop, a backward one
  EXPECT_EQ(steps, 12);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(kills, 0);
  EXPECT_FALSE(t.alive());
}

// Each way of killing has to find the one tween and report 1. Without complete, x keeps its value
// at 0.25 s, 10 * (1 - 0.75 * 0.75) = 4.375, and onKill runs; with complete, x jumps to 10 and
// onComplete runs instead.
TEST_F(TweenTest, KillEndsWithOnKillAndKillWithCompleteEndsOnTheEndValue) {
  struct Case {
    const char* how;
    bool complete;
  };
  const Case cases[] = {{"handle", false}, {"handle", true}, {"id", false}, {"id", true},
                        {"target", false}, {"target", true}, {"all", false}, {"all", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.how << (c.complete ? " with complete" : ""));
    Box box;
    x = 0;
    sets = completes = kills = 0;
    auto t = tweenX(10, 1).id("move").target(&box);
    counted(t);
    run(0.25f);
    const float before = x;
    const int setsBefore = sets;
    int ended = 0;
    const std::string how = c.how;
    if (how == "handle") ended = tweens.kill(t, c.complete);
    if (how == "id") ended = tweens.kill("move", c.complete);
    if (how == "target") ended = tweens.killTarget(&box, c.complete);
    if (how == "all") ended = tweens.killAll(c.complete);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(t.alive());
    EXPECT_EQ(tweens.count(), 0);
    EXPECT_EQ(completes, c.complete ? 1 : 0);
    EXPECT_EQ(kills, c.complete ? 0 : 1);
    EXPECT_EQ(x, c.complete ? 10.0f : before);
    run(0.25f, 4);
    // Completing costs one more setter call, and the four updates after either ending add none.
    EXPECT_EQ(sets, setsBefore + (c.complete ? 1 : 0));
    EXPECT_EQ(completes + kills, 1);
  }
}

TEST_F(TweenTest, KillAndQueryByIdAndTarget) {
  Box a, b;
  float sink = 0;
  // Makes a tween with an id but no target. They can share one sink because only their presence is
  // checked.
  auto make = [&](TweenId id) {
    return tweens.to<float>([&] { return sink; }, [&](float v) { sink = v; }, 1.0f, 1.0f).id(std::move(id));
  };
  make("ui");
  make(std::string("ui"));
  make(7);
  make(TweenId::of(a));
  tweens.to<float>(&a, &Box::getX, &Box::setX, 1.0f, 1.0f);
  tweens.to<float>(a.handle<Box>(), &Box::getX, &Box::setX, 2.0f, 1.0f);
  tweens.to<float>(&b, [](Box& box) { return box.x; }, [](Box& box, float v) { box.x = v; }, 1.0f, 1.0f);
  EXPECT_EQ(tweens.count(), 7);

  EXPECT_TRUE(tweens.isTweening("ui"));
  EXPECT_TRUE(tweens.isTweening(7));
  EXPECT_FALSE(tweens.isTweening(8));
  EXPECT_FALSE(tweens.isTweening(TweenId::object(7)));  // the number 7 is not the object 7
  EXPECT_FALSE(tweens.isTweening(TweenId{}));
  EXPECT_TRUE(tweens.isTweening(TweenId::object(a.instanceId())));
  EXPECT_TRUE(tweens.isTweeningTarget(&a));
  EXPECT_TRUE(tweens.isTweeningTarget(b.handle<Box>()));

  EXPECT_EQ(tweens.kill("ui"), 2);
  EXPECT_FALSE(tweens.isTweening("ui"));
  EXPECT_EQ(tweens.killTarget(&a), 2);  // the id-of-a tween is not bound to a
  EXPECT_FALSE(tweens.isTweeningTarget(&a));
  EXPECT_TRUE(tweens.isTweening(TweenId::of(a)));
  // Tweens made without a target must not count as bound to null.
  EXPECT_EQ(tweens.killTarget(static_cast<const Trackable*>(nullptr)), 0);
  EXPECT_EQ(tweens.count(), 3);
  run(0.5f);
  EXPECT_EQ(tweens.count(), 3);
}

TEST_F(TweenTest, DestroyedTargetStopsTheTweenWithoutTouchingIt) {
  auto box = std::make_unique<Box>();
  int setterCalls = 0;
  auto t = tweens.to<float>(box.get(), &Box::getX, [&](Box& b, float v) { b.x = v; ++setterCalls; }, 10.0f, 1.0f);
  counted(t);
  run(0.25f, 2);
  EXPECT_EQ(setterCalls, 2);
  box.reset();
  EXPECT_TRUE(t.alive());  // noticed at the next update
  run(0.25f);
  EXPECT_EQ(setterCalls, 2);
  EXPECT_FALSE(t.alive());
  // Losing the target counts as a kill, so onKill still runs.
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(tweens.count(), 0);
}

TEST_F(TweenTest, TargetDestroyedByItsOwnCallbackStopsMidUpdate) {
  auto box = std::make_unique<Box>();
  int setterCalls = 0;
  auto t = tweens.to<float>(box.get(), &Box::getX, [&](Box& b, float v) { b.x = v; ++setterCalls; }, 1.0f, 1.0f)
               .loops(5);
  counted(t);
  // Replaces the callback that counted() installed, which is why it raises steps itself; if both
  // ran, steps would be 2.
  t.onStepComplete([&] {
    ++steps;
    box.reset();
  });
  // The target has to be checked again after the callback, not just once per update, or the
  // remaining loops would write to a destroyed Box.
  run(3.5f);  // would run three loops and a half
  EXPECT_EQ(setterCalls, 1);  // the end of the first loop
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(completes, 0);
}

TEST_F(TweenTest, TweenCreatedInACallbackStartsOnTheNextUpdate) {
  float y = 0;
  TweenHandle second;
  tweenX(1, 0.5f).ease(Ease::Linear).onComplete([&] {
    second = tweens.to<float>([&] { return y; }, [&](float v) { y = v; }, 1.0f, 1.0f).ease(Ease::Linear);
  });
  // The first tween ends with 0.25 s of this step unused. That remainder is not passed on to the
  // tween its callback creates, so second still stands at 0.
  run(0.75f);
  EXPECT_EQ(x, 1);
  ASSERT_TRUE(second.alive());
  EXPECT_EQ(second.elapsed(), 0);
  EXPECT_EQ(y, 0);
  run(0.25f);
  EXPECT_FLOAT_EQ(y, 0.25f);
}

TEST_F(TweenTest, KillsDuringAnUpdateApplyAtOnceAndSafely) {
  float y = 0, z = 0;
  int yKills = 0, zSets = 0;
  TweenHandle later;
  // This tween was created first and takes its turn first, so it ends the other two before they
  // are reached. later is assigned further down, hence the capture by reference.
  auto first = tweenX(1, 1).onUpdate([&] {
    later.kill();
    tweens.killAll();  // itself and everything else, from inside its own callback
  });
  first.onKill([&] { ++kills; }).onComplete([&] { ++completes; });
  later = tweens.to<float>([&] { return y; }, [&](float v) { y = v; }, 1.0f, 1.0f).onKill([&] { ++yKills; });
  tweens.to<float>([&] { return z; }, [&](float v) { z = v; ++zSets; }, 1.0f, 1.0f);
  run(0.25f);
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(yKills, 1);
  EXPECT_EQ(y, 0);      // killed before its turn: never walked
  EXPECT_EQ(zSets, 0);  // killed by killAll before its turn
  EXPECT_EQ(tweens.count(), 0);
  run(0.25f);
  EXPECT_EQ(tweens.count(), 0);
}

// complete() called from inside an update is put off until the tweens have had their turn. other
// therefore takes its ordinary step first, and only then jumps to 5.
TEST_F(TweenTest, CompletingDuringAnUpdateRunsAfterTheWalk) {
  std::vector<std::string> log;
  float y = 0;
  TweenHandle other;
  auto first = tweenX(1, 1).onUpdate([&] {
    log.push_back("first update");
    other.complete();
    other.complete();  // asked twice, completes once
  });
  other = tweens.to<float>([&] { return y; }, [&](float v) { y = v; }, 5.0f, 1.0f)
              .onUpdate([&] { log.push_back("other update"); })
              .onComplete([&] { log.push_back("other complete"); });
  run(0.25f);
  // Completing moves it to the end: one more onUpdate, then onComplete.
  EXPECT_EQ(log, (std::vector<std::string>{"first update", "other update", "other update", "other complete"}));
  EXPECT_EQ(y, 5);
  EXPECT_TRUE(first.alive());
  EXPECT_FALSE(other.alive());

  // A tween completing itself from its own callback.
  int selfCompletes = 0;
  auto self = tweenX(3, 1);
  self.onUpdate([&] { self.complete(); }).onComplete([&] { ++selfCompletes; });
  run(0.25f);
  EXPECT_EQ(selfCompletes, 1);
  EXPECT_FALSE(self.alive());
}

TEST_F(TweenTest, GameTimeHoldsAtScaleZeroWhileRealTimeRuns) {
  float game = 0, real = 0;
  tweens.to<float>([&] { return game; }, [&](float v) { game = v; }, 1.0f, 1.0f).ease(Ease::Linear);
  tweens.to<float>([&] { return real; }, [&](float v) { real = v; }, 1.0f, 1.0f).ease(Ease::Linear).realTime();
  tweens.update(0, 0.25f);
  tweens.update(0, 0.25f);
  EXPECT_EQ(game, 0);
  EXPECT_FLOAT_EQ(real, 0.5f);
  // The first argument is game time and the second real time, and they add up separately: 0.25 s
  // of game time against 0.25 + 0.25 + 0.125 = 0.625 s of real time.
  tweens.update(0.25f, 0.125f);
  EXPECT_FLOAT_EQ(game, 0.25f);
  EXPECT_FLOAT_EQ(real, 0.625f);
}

TEST_F(TweenTest, GlobalSpeedAndTimeScaleMultiplyBothClocks) {
  float a = 0, b = 0, c = 0;
  tweens.to<float>([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f).ease(Ease::Linear);
  tweens.to<float>([&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f).ease(Ease::Linear).realTime();
  tweens.to<float>([&] { return c; }, [&](float v) { c = v; }, 1.0f, 1.0f).ease(Ease::Linear).timeScale(0.5f);
  tweens.setSpeed(2);
  // The factors multiply: 0.125 * 2 = 0.25 for a and b, and 0.125 * 2 * 0.5 = 0.125 for c.
  tweens.update(0.125f, 0.125f);
  EXPECT_FLOAT_EQ(a, 0.25f);
  EXPECT_FLOAT_EQ(b, 0.25f);
  EXPECT_FLOAT_EQ(c, 0.125f);
  tweens.setSpeed(0);
  tweens.update(0.125f, 0.125f);
  EXPECT_FLOAT_EQ(a, 0.25f);
  // A negative speed is not kept, so time cannot run backwards.
  tweens.setSpeed(-1);
  EXPECT_EQ(tweens.speed(), 0);
}

TEST_F(TweenTest, PauseHoldsTimeAndHandlesStaySafe) {
  auto t = tweenX(1, 1).ease(Ease::Linear).paused();
  EXPECT_TRUE(t.alive());
  EXPECT_TRUE(t.isPaused());
  EXPECT_FALSE(t.isPlaying());
  run(0.5f);
  EXPECT_EQ(x, 0);
  t.resume();
  run(0.25f);
  EXPECT_FLOAT_EQ(x, 0.25f);
  t.pause();
  run(0.25f);
  EXPECT_FLOAT_EQ(x, 0.25f);
  t.resume();
  // Only 0.75 s were left, so this step ends the tween. The calls below on the ended handle do
  // nothing, and killing it reports 0.
  run(1);
  EXPECT_FALSE(t.alive());
  EXPECT_FALSE(t.isPlaying());
  t.kill();
  t.pause();
  EXPECT_EQ(tweens.kill(t), 0);

  // A handle outlives its service; a new tween never answers to an old handle.
  TweenHandle old = t;
  auto fresh = tweenX(2, 1);
  EXPECT_FALSE(old.alive());
  EXPECT_FALSE(old == fresh);
  TweenHandle orphan;
  {
    TweenService gone;
    float v = 0;
    // The getter and setter capture v, which goes away together with the service, so the later
    // kill(true) must not try to write an end value.
    orphan = gone.to<float>([&] { return v; }, [&](float n) { v = n; }, 1.0f, 1.0f);
    EXPECT_TRUE(orphan.alive());
  }
  EXPECT_FALSE(orphan.alive());
  orphan.kill(true);
  EXPECT_FALSE(TweenHandle{}.alive());
}

TEST_F(TweenTest, SettingsAfterTheFirstUpdateAreIgnored) {
  auto t = tweenX(1, 1).ease(Ease::Linear);
  run(0.5f);
  ConsoleCapture capture;
  t.ease(Ease::InQuad).delay(3);
  EXPECT_TRUE(capture.contains(LogLevel::Warning, "after the tween started"));
  run(0.25f);
  // InQuad would give 0.5625 here and a new delay would hold x back; plain linear progress shows
  // that both were ignored.
  EXPECT_FLOAT_EQ(x, 0.75f);
}

// A type of the test's own: a static lerp is enough for to<Meters> to blend it.
struct Meters {
  float value = 0;
  static Meters lerp(const Meters& a, const Meters& b, float t) { return {a.value + (b.value - a.value) * t}; }
};

TEST_F(TweenTest, ValueTypes) {
  Box box;
  tweens.to<Vec3>(&box, [](Box& b) { return b.position; }, [](Box& b, Vec3 v) { b.position = v; }, Vec3{2, 4, 6}, 1.0f)
      .ease(Ease::Linear)
      .from({0, 0, 2});
  Vec2 v2{1, 1};
  tweens.to<Vec2>([&] { return v2; }, [&](Vec2 v) { v2 = v; }, Vec2{-1, 2}, 1.0f).ease(Ease::Linear).relative();
  Color color = Color::white();
  tweens.to<Color>([&] { return color; }, [&](Color c) { color = c; }, Color::clear(), 1.0f).ease(Ease::Linear);
  Quat rotation = Quat::aroundZ(0);
  tweens.to<Quat>([&] { return rotation; }, [&](Quat q) { rotation = q; }, Quat::aroundZ(90), 1.0f).ease(Ease::Linear);
  Meters meters{10};
  tweens.to<Meters>([&] { return meters; }, [&](Meters m) { meters = m; }, Meters{20}, 1.0f).ease(Ease::Linear);
  int whole = 0;
  tweens.to<int>([&] { return whole; }, [&](int n) { whole = n; }, 10, 1.0f).ease(Ease::Linear);

  run(0.25f, 2);
  EXPECT_FLOAT_EQ(box.position.x, 1);
  EXPECT_FLOAT_EQ(box.position.y, 2);
  EXPECT_FLOAT_EQ(box.position.z, 4);
  EXPECT_FLOAT_EQ(v2.x, 0.5f);  // relative: 1 + 0.5 * -1
  EXPECT_FLOAT_EQ(v2.y, 2);     // 1 + 0.5 * 2
  EXPECT_FLOAT_EQ(color.g, 0.5f);
  EXPECT_FLOAT_EQ(color.a, 0.5f);
  const Quat half = Quat::aroundZ(45);
  EXPECT_NEAR(rotation.z, half.z, 1e-6f);
  EXPECT_NEAR(rotation.w, half.w, 1e-6f);
  EXPECT_FLOAT_EQ(meters.value, 15);
  // The first update computed 2.5, which an int cannot hold, yet halfway is exactly 5: progress is
  // worked out from the start value, not from the rounded one in whole.
  EXPECT_EQ(whole, 5);

  run(0.5f);
  EXPECT_EQ(box.position, (Vec3{2, 4, 6}));
  // relative() adds the start to the given end: {1, 1} + {-1, 2} = {0, 3}.
  EXPECT_EQ(v2, (Vec2{0, 3}));
  EXPECT_EQ(color, Color::clear());
  EXPECT_EQ(rotation, Quat::aroundZ(90));
  EXPECT_EQ(whole, 10);
}

TEST_F(TweenTest, QuatTakesTheShorterArc) {
  // -q is the same rotation as q; blending toward it must not spin the long way round.
  const Quat start = Quat::aroundZ(10);
  const Quat endNegated = [] {
    Quat q = Quat::aroundZ(30);
    return Quat{-q.x, -q.y, -q.z, -q.w};
  }();
  const Quat mid = TweenValue<Quat>::lerp(start, endNegated, 0.5f);
  const Quat expected = Quat::aroundZ(20);
  // The absolute dot product of two unit quaternions is 1 when they are the same rotation,
  // whichever sign mid came out with.
  EXPECT_NEAR(std::abs(mid.x * expected.x + mid.y * expected.y + mid.z * expected.z + mid.w * expected.w), 1.0f, 1e-6f);
  const Quat relative = TweenValue<Quat>::offset(Quat::aroundZ(30), Quat::aroundZ(60));
  EXPECT_NEAR(relative.z, Quat::aroundZ(90).z, 1e-6f);
}

TEST_F(TweenTest, DelayedCallFiresOnceAfterItsDelay) {
  int calls = 0;
  auto call = tweens.delayedCall(0.5f, [&] { ++calls; });
  // This onComplete runs beside the delayed function and does not take its place.
  counted(call);
  run(0.25f);
  EXPECT_EQ(calls, 0);
  run(0.25f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(completes, 1);
  run(1);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(call.alive());
}

TEST_F(TweenTest, UpdateFromACallbackIsRefused) {
  ConsoleCapture capture;
  int updates = 0;
  // A nested update would walk this same tween again and call this callback from within itself.
  // The inner call is refused with an error, so updates stays at 1.
  tweenX(1, 1).onUpdate([&] {
    ++updates;
    tweens.update(1, 1);
  });
  run(0.25f);
  EXPECT_EQ(updates, 1);
  EXPECT_TRUE(capture.contains(LogLevel::Error, "from inside a tween callback"));
}

}  // namespace
}  // namespace engine
