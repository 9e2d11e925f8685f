/*
 * Drives tween sequences with hand-fed time and checks values, callback order and lifetime. Steps
 * come from the fixture: tween animates one of its floats and note appends to its log, while run
 * advances the service by fixed updates. Start values are read when a step begins, which lets a
 * test reset the floats before running and lets steps on the same float chain. Many cases play the
 * same timeline with different update sizes, since one update may cross several step boundaries
 * and must give the same outcome as many small ones.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/console.h"
#include "engine/tween/tween_service.h"

namespace engine {
namespace {

// A target the service can tell is gone, through its Trackable base.
struct SeqBox : Trackable {
  float x = 0;
};

class SequenceTest : public ::testing::Test {
 protected:
  // A linear tween of one of the floats below.
  TweenBuilder<float> tween(float& value, float end, float seconds, Ease curve = Ease::Linear) {
    // The getter reads the float when asked instead of fixing a start value now, so a later step
    // sets off from where the previous one ended. Both lambdas hold a reference, so the float must
    // outlive the tween.
    return tweens.to<float>([&value] { return value; }, [&value](float v) { value = v; }, end, seconds).ease(curve);
  }
  std::function<void()> note(std::string text) {
    // The closure owns its text but reaches the log through this, so it must not run after the
    // fixture is gone.
    return [this, text = std::move(text)] { log.push_back(text); };
  }
  void run(float dt, int updates = 1) {
    // Gives dt for both time arguments, so results are the same whichever of the two a tween
    // follows.
    for (int i = 0; i < updates; ++i) tweens.update(dt, dt);
  }

  TweenService tweens;
  float x = 0, y = 0, z = 0, w = 0;
  std::vector<std::string> log;
};

TEST_F(SequenceTest, TimeLeftAtAStepBoundaryCarriesIntoTheNextStep) {
  // x: 0 -> 1 in 0.3 s, then 1 -> 3 in 0.3 s (the second step reads its start when it begins).
  struct Case {
    float step;
    Ease curve;
  };
  const Case cases[] = {{0.25f, Ease::Linear}, {0.25f, Ease::OutQuad}, {0.1f, Ease::InOutSine},
                        {0.07f, Ease::Linear}, {0.6f, Ease::Linear},   {1.0f, Ease::OutQuad}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "step " << c.step << " " << easeName(c.curve));
    x = 0;
    int completes = 0, firstDone = 0, secondDone = 0;
    auto seq = tweens.sequence()
                   .append(tween(x, 1, 0.3f, c.curve).onComplete([&] { ++firstDone; }))
                   .append(tween(x, 3, 0.3f, c.curve).onComplete([&] { ++secondDone; }))
                   .onComplete([&] { ++completes; });
    EXPECT_NEAR(seq.duration(), 0.6, 1e-6);
    double time = 0;
    while (seq.alive()) {
      run(c.step);
      time += static_cast<double>(c.step);
      // Derived from total time alone, ignoring how updates divide it. With 0.25 s steps and
      // Linear, time 0.5 is 0.2 s into the second step: 1 + 2 * 0.2 / 0.3 = 2.33.
      float expected = 3;
      if (time < 0.3) {
        expected = ease(c.curve, static_cast<float>(time / 0.3));
      } else if (time < 0.6) {
        expected = 1 + 2 * ease(c.curve, static_cast<float>((time - 0.3) / 0.3));
      }
      EXPECT_NEAR(x, expected, 1e-5f) << "at " << time;
      // Ends the loop if the sequence fails to finish.
      ASSERT_LT(time, 2.0);
    }
    EXPECT_EQ(x, 3);
    // Steps of 0.6 and 1.0 s cross both tweens in one update, and each callback must still fire
    // exactly once.
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(secondDone, 1);
  }
}

TEST_F(SequenceTest, ExactValuesWithQuarterSecondSteps) {
  // The returned handle is dropped; the service keeps the sequence playing without it.
  tweens.sequence().append(tween(x, 1, 0.3f)).append(tween(x, 3, 0.3f));
  run(0.25f);
  EXPECT_FLOAT_EQ(x, 0.25f / 0.3f);
  // The first step needs only 0.05 s of this update, and the other 0.2 s goes to the second.
  run(0.25f);
  EXPECT_FLOAT_EQ(x, 1 + 2 * (0.2f / 0.3f));
  run(0.25f);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(tweens.count(), 0);
}

TEST_F(SequenceTest, JoinRunsAlongsideTheLastStepAndInsertGoesAtAnAbsoluteTime) {
  // Counts updates of the w tween, because w staying 0 wouldn't show that its setter had been
  // called with 0.
  int wSets = 0;
  auto seq = tweens.sequence()
                 .append(tween(x, 1, 0.4f))                                         // 0.0 .. 0.4
                 .join(tween(y, 1, 0.2f))                                           // 0.0 .. 0.2
                 .insert(0.1f, tween(z, 1, 0.2f))                                   // 0.1 .. 0.3
                 .append(tween(w, 1, 0.2f).onUpdate([&] { ++wSets; }));             // 0.4 .. 0.6
  EXPECT_NEAR(seq.duration(), 0.6, 1e-6);
  struct Expect {
    float x, y, z, w;
  };
  // One row per 0.1 s. At 0.2 s, x is 0.2 / 0.4 = 0.5, y has finished, and z is 0.1 s into its 0.2
  // s.
  const Expect expected[] = {
      {0.25f, 0.5f, 0.0f, 0}, {0.5f, 1, 0.5f, 0}, {0.75f, 1, 1, 0},
      {1, 1, 1, 0},           {1, 1, 1, 0.5f},    {1, 1, 1, 1},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    run(0.1f);
    SCOPED_TRACE(testing::Message() << "after update " << i + 1);
    EXPECT_NEAR(x, expected[i].x, 1e-5f);
    EXPECT_NEAR(y, expected[i].y, 1e-5f);
    EXPECT_NEAR(z, expected[i].z, 1e-5f);
    EXPECT_NEAR(w, expected[i].w, 1e-5f);
    // Limited to the updates up to 0.3 s. The fourth lands on the 0.4 s boundary where w starts,
    // and whether it is set there is left open.
    if (i < 3) {
      EXPECT_EQ(wSets, 0);  // not started: never touched
    }
  }
  EXPECT_FALSE(seq.alive());
}

TEST_F(SequenceTest, IntervalsAndCallbacksHappenInTimeOrderWhateverTheStep) {
  // The callback at 0.1 s is added after later steps but comes out by time, not by the order of
  // the calls.
  const std::vector<std::string> order = {"seq start", "at 0",    "t1 start",  "at 0.1", "t1 done",
                                          "at 0.5",    "t2 start", "t2 done",  "seq done"};
  // The 1 s update passes the whole 0.7 s timeline at once, so the order has to come from sequence
  // time and not from separate updates.
  for (float step : {1.0f, 0.125f, 0.05f}) {
    SCOPED_TRACE(testing::Message() << "step " << step);
    log.clear();
    x = y = 0;
    auto seq = tweens.sequence()
                   .appendCallback(note("at 0"))
                   .append(tween(x, 1, 0.2f).onStart(note("t1 start")).onComplete(note("t1 done")))
                   .appendInterval(0.3f)
                   .appendCallback(note("at 0.5"))
                   .insertCallback(0.1f, note("at 0.1"))
                   .append(tween(y, 1, 0.2f).onStart(note("t2 start")).onComplete(note("t2 done")))
                   .onStart(note("seq start"))
                   .onComplete(note("seq done"));
    EXPECT_NEAR(seq.duration(), 0.7, 1e-6);
    while (seq.alive()) run(step);
    EXPECT_EQ(log, order);
  }

  // The interval holds: the callback after it fires on the update that reaches 0.5 s.
  log.clear();
  tweens.sequence().append(tween(x, 1, 0.25f)).appendInterval(0.25f).appendCallback(note("after"));
  // Reaches 0.375 s, and the next update lands on 0.5 s exactly: these fractions have no rounding
  // error in binary.
  run(0.125f, 3);
  EXPECT_TRUE(log.empty());
  run(0.125f);
  EXPECT_EQ(log, std::vector<std::string>{"after"});
}

TEST_F(SequenceTest, LoopsRestartAndYoyoReplayStepsAndCallbacks) {
  struct Case {
    LoopMode mode;
    float midSecondLoop;  // x at 0.75 s
    float last;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {LoopMode::Restart, 0.5f, 1, {"a", "b", "loop", "a", "b", "loop"}},
      // Back-and-forth: the turn at 0.5 s is visited once; "a" fires again on arrival back at 0.
      {LoopMode::Yoyo, 0.5f, 0, {"a", "b", "loop", "a", "loop"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode == LoopMode::Yoyo ? "yoyo" : "restart");
    log.clear();
    x = 0;
    tweens.sequence()
        .appendCallback(note("a"))
        .append(tween(x, 1, 0.5f))
        .appendCallback(note("b"))
        .loops(2, c.mode)
        .onStepComplete(note("loop"));
    // Reaches 0.75 s, halfway through the second 0.5 s loop. A linear tween reads 0.5 there in
    // either direction, so only the final value and the log tell the two modes apart.
    run(0.25f, 3);
    EXPECT_FLOAT_EQ(x, c.midSecondLoop);
    run(0.25f);
    EXPECT_EQ(x, c.last);
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(tweens.count(), 0);
  }
}

TEST_F(SequenceTest, InfiniteSequenceLoopsAndStepsThatTakeNoTime) {
  int loops = 0;
  auto seq = tweens.sequence().append(tween(x, 1, 0.5f)).loops(kInfiniteLoops).onStepComplete([&] { ++loops; });
  run(0.25f, 21);  // 5.25 s
  // 5.25 s holds ten loops of 0.5 s, with 0.25 s left over that puts x at half.
  EXPECT_EQ(loops, 10);
  EXPECT_FLOAT_EQ(x, 0.5f);
  EXPECT_TRUE(seq.alive());

  // A sequence of callbacks only takes no time: all its loops play at once.
  int calls = 0;
  tweens.sequence().appendCallback([&] { ++calls; }).loops(3);
  run(0.25f);
  EXPECT_EQ(calls, 3);
  // ... and a never-ending one plays once instead of locking up.
  tweens.sequence().appendCallback([&] { ++calls; }).loops(kInfiniteLoops);
  run(0.25f);
  // Three calls from the finite sequence plus one from the endless one.
  EXPECT_EQ(calls, 4);
}

TEST_F(SequenceTest, NestedSequencesAndLoopingSteps) {
  auto inner = tweens.sequence().append(tween(x, 1, 0.2f)).append(tween(x, 2, 0.2f)).loops(2);
  // Has to exist before the outer sequence is built, because the warning comes while steps are
  // being appended.
  ConsoleCapture capture;
  auto outer = tweens.sequence().append(inner).append(tween(y, 1, 0.2f).loops(kInfiniteLoops));
  EXPECT_TRUE(capture.contains(LogLevel::Warning, "never-ending step plays once"));
  // The inner sequence takes 2 * 0.4 s and the endless step counts as one pass of 0.2 s.
  EXPECT_NEAR(outer.duration(), 1.0, 1e-6);
  EXPECT_FALSE(inner.alive());  // played by the outer sequence now
  EXPECT_EQ(tweens.count(), 1);
  // The inner sequence rises from 0 to 2 in 0.4 s per loop. At 0.25 s it is 0.05 s into its second
  // step, so x = 1.25; at 0.5 s it is 0.1 s into the second loop, so x = 0.5; at 0.75 s, x = 1.75.
  run(0.25f);
  EXPECT_FLOAT_EQ(x, 1.25f);
  run(0.25f);
  EXPECT_FLOAT_EQ(x, 0.5f);  // second loop of the inner sequence: restarted from its start
  run(0.25f);
  EXPECT_FLOAT_EQ(x, 1.75f);
  run(0.125f);
  EXPECT_EQ(x, 2);
  EXPECT_NEAR(y, 0.375f, 1e-5f);  // 0.875 s: 0.075 s into the last step
  run(0.25f);
  EXPECT_EQ(y, 1);
  EXPECT_FALSE(outer.alive());
}

TEST_F(SequenceTest, KillWithAndWithoutComplete) {
  for (bool complete : {false, true}) {
    SCOPED_TRACE(complete ? "complete" : "kill");
    log.clear();
    x = 0;
    auto seq = tweens.sequence()
                   .append(tween(x, 1, 0.3f).onComplete(note("first done")))
                   .append(tween(x, 3, 0.3f))
                   .appendCallback(note("end callback"))
                   .id("intro")
                   .onComplete(note("complete"))
                   .onKill(note("kill"));
    run(0.1f);
    const float before = x;
    // Returns how many were killed, here the single sequence with this id. The flag chooses
    // between jumping to the end and stopping in place.
    EXPECT_EQ(tweens.kill("intro", complete), 1);
    if (complete) {
      EXPECT_EQ(x, 3);
      // Completing plays the outstanding callbacks in timeline order and leaves out the kill
      // callback, which is kept for sequences that are abandoned.
      EXPECT_EQ(log, (std::vector<std::string>{"first done", "end callback", "complete"}));
    } else {
      EXPECT_EQ(x, before);
      EXPECT_EQ(log, std::vector<std::string>{"kill"});
    }
    // Another full second, longer than the 0.6 s timeline, would reveal anything that still fires
    // after the kill.
    run(0.1f, 10);
    EXPECT_EQ(log.size(), complete ? 3u : 1u);
    EXPECT_FALSE(seq.alive());
  }
}

TEST_F(SequenceTest, DestroyedTargets) {
  // A step whose target goes away sits out; the rest of the sequence plays on.
  auto box = std::make_unique<SeqBox>();
  int boxSets = 0;
  // The target reaches these callbacks as an argument, so they hold no pointer of their own to the
  // box.
  auto seq = tweens.sequence()
                 .append(tweens.to<float>(box.get(), [](SeqBox& b) { return b.x; },
                                          [&](SeqBox& b, float v) { b.x = v; ++boxSets; }, 1.0f, 0.2f))
                 .join(tween(x, 1, 0.4f))
                 .onComplete(note("complete"));
  run(0.1f);
  EXPECT_EQ(boxSets, 1);
  // Destroyed halfway through its 0.2 s step, so updates would still have been due.
  box.reset();
  run(0.1f, 4);
  // Counting setter calls shows that the step was skipped, which can't be read from a box that no
  // longer exists.
  EXPECT_EQ(boxSets, 1);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(log, std::vector<std::string>{"complete"});

  // A sequence bound to a target goes with it.
  log.clear();
  auto owner = std::make_unique<SeqBox>();
  auto bound = tweens.sequence().append(tween(y, 1, 1)).target(owner.get()).onKill(note("kill")).onComplete(note("complete"));
  EXPECT_TRUE(tweens.isTweeningTarget(owner.get()));
  run(0.25f);
  owner.reset();
  const float held = y;
  // The log is checked after this update, so the kill may be noticed either at destruction or on
  // the next update.
  run(0.25f);
  EXPECT_EQ(y, held);
  EXPECT_FALSE(bound.alive());
  EXPECT_EQ(log, std::vector<std::string>{"kill"});
}

TEST_F(SequenceTest, StepsMustBeNew) {
  ConsoleCapture capture;
  auto running = tween(x, 1, 1);
  // One update is enough to make the tween a running one, which can't become a step any more.
  run(0.1f);
  auto seq = tweens.sequence().appendInterval(1).append(running);
  EXPECT_TRUE(capture.contains(LogLevel::Error, "a step must be a new tween"));
  // The refused step adds nothing, so only the 1 s interval counts, and the tween goes on playing
  // by itself.
  EXPECT_EQ(seq.duration(), 1);
  EXPECT_TRUE(running.alive());

  run(0.1f);  // the sequence has started now
  // Drops the earlier error so that the next check can't be met by it.
  capture.clear();
  seq.append(tween(y, 1, 1));
  EXPECT_TRUE(capture.contains(LogLevel::Error, "before the sequence's first update"));

  // A step appended from inside a callback (during an update) is fine.
  TweenHandle built;
  tween(z, 1, 0.1f).onComplete([&] { built = tweens.sequence().append(tween(w, 1, 0.5f)); });
  // Finishes the z tween, whose callback builds the sequence. That sequence gets no time from this
  // update, so after the next one w is 0.25 / 0.5 = 0.5.
  run(0.1f);
  run(0.25f);
  EXPECT_TRUE(built.alive());
  EXPECT_FLOAT_EQ(w, 0.5f);
}

}  // namespace
}  // namespace engine
