/*
 * Plays small animations through AnimationState and checks the pose they produce and the events
 * they send. The fixture parses a skeleton from JSON text, then builds a Skeleton that holds the
 * pose and an AnimationState that holds the tracks, both on the same data. step() moves the test
 * clock and the state by the same amount, and x() writes the tracks into the skeleton before
 * reading a bone. A listener records events with the clock, so an event carries the end time of
 * the update that delivered it. The last test uses a sample picture from disk and runs the whole
 * chain from update to draw items.
 */
#include "engine/anim/animation_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/console.h"

namespace engine::anim {
namespace {

// Bone "a" carries the test animations on x; slot "s" on bone "b" blinks.
std::string testSkeleton(float completeDuration = 0.5f) {
  // The values are chosen so that x tells which animation posed bone "a": "move" gives 10 per
  // second, the holds 10 and 20, "complete" 100, "after" 1 per second. A single key holds for the
  // whole duration. "move" states no duration and lasts until its last key, at 1 s.
  return R"({
  "bones": [ { "name": "root" }, { "name": "a", "parent": "root" }, { "name": "b", "parent": "a", "x": 1 } ],
  "slots": [ { "name": "s", "bone": "b", "attachment": "open", "attachments": {
      "open": { "type": "circle" }, "shut": { "type": "rounded-rect" } } } ],
  "animations": {
    "move":   { "bones": { "a": { "translate": [ { "time": 0, "x": 0 }, { "time": 1, "x": 10 } ] } } },
    "hold10": { "duration": 1, "bones": { "a": { "translate": [ { "x": 10 } ] } } },
    "hold20": { "duration": 1, "bones": { "a": { "translate": [ { "x": 20 } ] } } },
    "turn350": { "duration": 1, "bones": { "a": { "rotate": [ { "angle": 350 } ] } } },
    "turn10":  { "duration": 1, "bones": { "a": { "rotate": [ { "angle": 10 } ] } } },
    "lift":   { "duration": 1, "bones": { "b": { "translate": [ { "y": 5 } ] } } },
    "complete": { "duration": )" + std::to_string(completeDuration) + R"(,
                  "bones": { "a": { "translate": [ { "x": 100 } ] } } },
    "after":  { "bones": { "a": { "translate": [ { "time": 0, "x": 0 }, { "time": 2, "x": 2 } ] } } },
    "blink":  { "duration": 1, "slots": { "s": {
        "attachment": [ { "time": 0, "name": "open" }, { "time": 0.5, "name": "shut" }, { "time": 0.75, "name": null } ],
        "alpha": [ { "time": 0, "alpha": 1 }, { "time": 1, "alpha": 0 } ],
        "color": [ { "time": 0, "color": "#ff0000" } ] } } }
  }
})";
}

// Keeps a copy of the name and no reference to the entry, because an entry is gone after it ends
// while the tests read the record later.
struct Recorded {
  AnimationEventType type;
  std::string name;
  float at;  // the test clock when it was delivered
};

std::string typeName(AnimationEventType t) {
  switch (t) {
    case AnimationEventType::Start: return "start";
    case AnimationEventType::Complete: return "complete";
    case AnimationEventType::End: return "end";
  }
  // Reached only by a value outside the enum, since each named one returns above.
  return "?";
}

std::string describe(const std::vector<Recorded>& events) {
  std::string out;
  for (const Recorded& e : events) out += typeName(e.type) + " " + e.name + "@" + std::to_string(e.at) + "; ";
  return out;
}

class AnimationStateTest : public ::testing::Test {
 protected:
  // Rebuilds everything, so a test can call it again for another duration or to drop mixes, tracks
  // and listeners left by an earlier case.
  void load(float completeDuration = 0.5f) {
    auto r = SkeletonData::parse(testSkeleton(completeDuration));
    ASSERT_TRUE(r) << r.error;
    data = r.data;
    // Skeleton and state must be made from the same data object, because apply() refuses any
    // other.
    skeleton = std::make_unique<Skeleton>(data);
    state = std::make_unique<AnimationState>(data);
    events.clear();
    clock = 0;
    // Added before a test can add its own listener, so each event is recorded before a test's
    // listener reacts to it.
    state->addListener([this](const AnimationEvent& e) { events.push_back({e.type, e.entry.name(), clock}); });
  }
  void SetUp() override { load(); }

  void step(float dt, int times = 1) {
    for (int i = 0; i < times; ++i) {
      // The clock moves first because events are delivered from inside update(); the other order
      // would stamp them one step early.
      clock += dt;
      state->update(dt);
    }
  }
  // Applies the tracks first, since update() alone does not move a bone. Index 1 is bone "a", and
  // the position is the local one, so no world transforms are needed.
  float x() {
    state->apply(*skeleton);
    return skeleton->bones()[1].position.x;
  }
  std::vector<Recorded> eventsOf(AnimationEventType type) const {
    std::vector<Recorded> out;
    for (const Recorded& e : events)
      if (e.type == type) out.push_back(e);
    return out;
  }
  // Gives the first match as a pointer into the events list, or null. Two such pointers can be
  // compared to see which event came first, but they hold only until the list changes.
  const Recorded* find(AnimationEventType type, const std::string& name) const {
    for (const Recorded& e : events)
      if (e.type == type && e.name == name) return &e;
    return nullptr;
  }

  std::shared_ptr<const SkeletonData> data;
  std::unique_ptr<Skeleton> skeleton;
  std::unique_ptr<AnimationState> state;
  std::vector<Recorded> events;
  float clock = 0;
};

TEST_F(AnimationStateTest, LoopingWrapsAndOnceHoldsTheLastPose) {
  struct Case {
    bool loop;
    float elapsed;
    float x;
  };
  // "move" lasts 1 s and reaches x = 10. Looping, 1.25 s is 0.25 into the second round, so 2.5,
  // and 3.5 s is halfway through a round, so 5. Without the loop, times past 1 s stay at 10.
  const Case cases[] = {{true, 0.25f, 2.5f}, {true, 1.25f, 2.5f}, {true, 3.5f, 5.0f},
                        {false, 0.25f, 2.5f}, {false, 1.25f, 10.0f}, {false, 7.0f, 10.0f}};
  for (const Case& c : cases) {
    Handle<TrackEntry> e = state->setAnimation(0, "move", c.loop);
    ASSERT_TRUE(e);
    // Four equal steps, so the wrap is also crossed between updates and not in one jump.
    step(c.elapsed / 4, 4);
    EXPECT_NEAR(x(), c.x, 1e-4f) << "loop " << c.loop << " after " << c.elapsed;
    EXPECT_NEAR(e->trackTime(), c.elapsed, 1e-5f);  // track time keeps counting either way
  }
}

TEST_F(AnimationStateTest, CompleteFiresOncePerLoopAndOnceWithoutLoop) {
  for (bool loop : {true, false}) {
    events.clear();
    clock = 0;
    state->setAnimation(0, "move", loop);
    // Twelve steps of 0.25 make 3 s. The loop completes at 1, 2 and 3; without it the single
    // complete comes at 1, and the held pose sends no more.
    step(0.25f, 12);
    std::vector<Recorded> completes = eventsOf(AnimationEventType::Complete);
    std::vector<float> expected = loop ? std::vector<float>{1, 2, 3} : std::vector<float>{1};
    ASSERT_EQ(completes.size(), expected.size()) << describe(events);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(completes[i].at, expected[i]);
  }
  // One update across several loops completes once.
  events.clear();
  state->setAnimation(0, "move", true);
  step(3.5f);
  EXPECT_EQ(eventsOf(AnimationEventType::Complete).size(), 1u);
}

// The level's end: "complete" once, and "after" looping 0.5 s after
// "complete" began, however long "complete" is and whatever the frame rate.
TEST_F(AnimationStateTest, QueuedAfterStartsHalfASecondAfterCompleteBegan) {
  for (float duration : {0.3f, 0.5f, 1.0f}) {
    // The steps include one that hits 0.5 s exactly, a display rate, one that misses it (0.2) and
    // one longer than the whole delay (0.7).
    for (float dt : {0.125f, 1 / 60.0f, 0.2f, 0.7f}) {
      load(duration);
      clock = 0;
      state->setAnimation(0, "complete", false);
      Handle<TrackEntry> after = state->addAnimation(0, "after", true, 0.5f);
      ASSERT_TRUE(after);
      EXPECT_FALSE(after->started());
      float startedAt = -1, trackTimeThen = -1;
      // Set on the entry itself, so it hears the events of "after" alone.
      after->setListener([&](const AnimationEvent& e) {
        if (e.type == AnimationEventType::Start) startedAt = clock;
      });
      while (clock < 1.5f) {
        step(dt);
        // Takes the track time right after the update in which "after" started, before a later
        // step adds to it.
        if (startedAt >= 0 && trackTimeThen < 0) trackTimeThen = after->trackTime();
      }
      std::string label = "duration " + std::to_string(duration) + " dt " + std::to_string(dt);
      // It starts in the first update that reaches 0.5 s, with the overshoot as its time.
      float firstReach = std::ceil(0.5f / dt - 1e-4f) * dt;
      // With steps of 0.2, 0.5 / 0.2 is 2.5, rounded up to 3 steps: the start comes at 0.6 with
      // 0.1 already played. The small amount taken off before rounding up keeps an exact hit, such
      // as 30 steps of 1/60, from becoming 31 by float error.
      EXPECT_NEAR(startedAt, firstReach, 1e-4f) << label;
      EXPECT_NEAR(trackTimeThen, firstReach - 0.5f, 1e-4f) << label;
      EXPECT_NEAR(after->trackTime(), clock - 0.5f, 1e-4f) << label;
      ASSERT_TRUE(state->current(0));
      EXPECT_EQ(state->current(0)->name(), "after") << label;
      // The clock gets no further than 2.1, after three steps of 0.7. That is 1.6 s into "after",
      // short of its 2 s loop, so x still equals the time played.
      EXPECT_NEAR(x(), (clock - 0.5f), 1e-3f) << label;  // "after" moves 1 per second

      // "complete" completes only if it is over by then, and always ends first.
      const Recorded* completed = find(AnimationEventType::Complete, "complete");
      // At 0.3 and 0.5 s "complete" is over when "after" is due. At 1.0 s it is cut off halfway
      // and ends without a complete event.
      EXPECT_EQ(completed != nullptr, duration <= 0.5f) << label << ": " << describe(events);
      const Recorded* ended = find(AnimationEventType::End, "complete");
      const Recorded* started = find(AnimationEventType::Start, "after");
      ASSERT_TRUE(ended && started) << label;
      // Both point into the same events list, so the smaller address is the earlier event.
      EXPECT_LT(ended, started) << label;
      if (completed) {
        EXPECT_LT(completed, ended) << label;
      }
    }
  }
}

TEST_F(AnimationStateTest, DelayCountsFromTheStartOfTheCurrentEntryNotFromTheCall) {
  struct Case {
    float queuedAt;
    float startsAt;  // clock of the update in which "after" starts
    float trackTimeThen;
  };
  // Steps of 0.125 are exact in binary, so the times can be compared directly. Queued at 0.25,
  // "after" still starts at 0.5 and not at 0.75. Queued at 0.75 it is overdue and starts in the
  // next update, with 0.125 on its track time: the missed 0.25 s is not made up.
  const Case cases[] = {{0, 0.5f, 0}, {0.25f, 0.5f, 0}, {0.5f, 0.625f, 0.125f}, {0.75f, 0.875f, 0.125f}};
  for (const Case& c : cases) {
    // A 1 s "complete" is still playing at each of the queue times.
    load(1.0f);
    state->setAnimation(0, "complete", false);
    while (clock < c.queuedAt) step(0.125f);
    Handle<TrackEntry> after = state->addAnimation(0, "after", true, 0.5f);
    while (!after->started()) step(0.125f);
    EXPECT_FLOAT_EQ(clock, c.startsAt) << "queued at " << c.queuedAt;
    EXPECT_FLOAT_EQ(after->trackTime(), c.trackTimeThen) << "queued at " << c.queuedAt;
  }
}

TEST_F(AnimationStateTest, ShortCompleteHoldsItsLastPoseUntilAfterTakesOver) {
  load(0.3f);
  state->setAnimation(0, "complete", false);
  state->addAnimation(0, "after", true, 0.5f);
  step(0.4f);
  EXPECT_EQ(state->current(0)->name(), "complete");
  // "complete" ended at 0.3, but the queued entry is due at 0.5. In the gap the track keeps its
  // last pose and does not fall back to rest.
  EXPECT_FLOAT_EQ(x(), 100);
  step(0.2f);
  EXPECT_EQ(state->current(0)->name(), "after");
  // The clock is at 0.6, so "after" has played 0.1 s at 1 per second.
  EXPECT_NEAR(x(), 0.1f, 1e-4f);
}

TEST_F(AnimationStateTest, DelayZeroStartsWhenTheCurrentOneCompletes) {
  struct Case {
    const char* label;
    bool loop;
    float before;      // played before queueing
    float startsAt;    // clock at which "hold20" takes over
  };
  // A delay of 0 means the end of the round in progress. Queued 1.25 s into the loop, the
  // take-over comes at 2.0, the end of the second round. If the current entry is already over, as
  // at 1.5, it comes with the next update.
  const Case cases[] = {
      {"once, queued at once", false, 0, 1.0f},
      {"once, queued midway", false, 0.625f, 1.0f},
      {"once, queued after its end", false, 1.5f, 1.5f},  // takes over in the next update
      {"loop, first loop", true, 0, 1.0f},
      {"loop, end of the loop in progress", true, 1.25f, 2.0f},
  };
  for (const Case& c : cases) {
    clock = 0;
    // clearTracks() sends end events, so the record is emptied after it and not before.
    state->clearTracks();
    events.clear();
    state->setAnimation(0, "move", c.loop);
    if (c.before > 0) step(c.before);
    Handle<TrackEntry> next = state->addAnimation(0, "hold20", false, 0);
    ASSERT_TRUE(next);
    while (clock < 2.45f) step(0.125f);
    const Recorded* started = find(AnimationEventType::Start, "hold20");
    ASSERT_NE(started, nullptr) << c.label;
    // The start event is seen at the later of the due time and the first step after queueing. For
    // the case queued at 1.5 that is 1.625, while the other cases use their due time.
    EXPECT_FLOAT_EQ(started->at, std::max(c.startsAt, c.before + 0.125f)) << c.label;
    // Track time counts from the due time even where the start event came one step later.
    EXPECT_NEAR(next->trackTime(), clock - c.startsAt, 1e-5f) << c.label;
    size_t moveCompletes = 0;
    for (const Recorded& e : eventsOf(AnimationEventType::Complete)) moveCompletes += e.name == "move";
    // A loop completes once per round until the take-over: once by 1.0 and twice by 2.0.
    EXPECT_EQ(moveCompletes, c.loop ? static_cast<size_t>(c.startsAt) : 1u) << c.label;
  }
}

TEST_F(AnimationStateTest, QueueOnAnEmptyTrackAndChains) {
  // Delay 0 on an empty track starts at once, like setAnimation.
  Handle<TrackEntry> now = state->addAnimation(0, "move", false, 0);
  ASSERT_TRUE(now);
  EXPECT_TRUE(now->started());
  EXPECT_EQ(state->current(0), now);

  // A delay on an empty track waits that long.
  Handle<TrackEntry> later = state->addAnimation(1, "lift", false, 0.5f);
  // While a delay runs on an empty track, nothing counts as current there.
  EXPECT_FALSE(state->current(1));
  step(0.25f);
  EXPECT_FALSE(state->current(1));
  step(0.375f);
  ASSERT_EQ(state->current(1), later);
  // The clock is at 0.625 and the delay was 0.5, so 0.125 has already been played.
  EXPECT_NEAR(later->trackTime(), 0.125f, 1e-6f);

  // A chain: each queued entry waits on the one before it.
  state->setAnimation(2, "hold10", false);                       // starts now (0.625), lasts 1
  Handle<TrackEntry> second = state->addAnimation(2, "hold20", false, 0);       // at 1.625
  Handle<TrackEntry> third = state->addAnimation(2, "move", false, 0.25f);      // 0.25 after second began
  step(1.0f);
  EXPECT_EQ(state->current(2), second);
  // The clock reaches 1.625 exactly when "hold10" is over, so the second entry begins with no
  // overshoot.
  EXPECT_NEAR(second->trackTime(), 0, 1e-5f);
  step(0.25f);
  // The delay of the third entry counts from the start of the second, not from the call that
  // queued it or from the start of "hold10".
  EXPECT_EQ(state->current(2), third);
  EXPECT_FALSE(second);  // ended and gone
}

TEST_F(AnimationStateTest, UnknownNamesAnswerNone) {
  ConsoleCapture capture;
  Handle<TrackEntry> playing = state->setAnimation(0, "move", true);
  // A name that is not in the data and a track number out of range both give an empty handle, and
  // what is playing goes on. The caller has to test the handle before using it.
  EXPECT_FALSE(state->setAnimation(0, "nope", true));
  EXPECT_FALSE(state->addAnimation(0, "nope", true, 0.5f));
  EXPECT_FALSE(state->setAnimation(-1, "move", true));
  EXPECT_FALSE(state->setAnimation(AnimationState::kMaxTracks, "move", true));
  EXPECT_EQ(state->findAnimation("nope"), nullptr);
  EXPECT_NE(state->findAnimation("after"), nullptr);
  EXPECT_FALSE(state->current(7));
  EXPECT_FALSE(state->current(-3));
  EXPECT_EQ(state->current(0), playing);  // left as it was
  // The unknown name is also logged, so a misspelled animation leaves a trace beyond the empty
  // handle.
  EXPECT_TRUE(capture.contains(LogLevel::Warning, "\"nope\""));
  state->clearTrack(9);  // no such track: nothing happens
  EXPECT_EQ(state->current(0), playing);
}

TEST_F(AnimationStateTest, ClearTracksStopsEverythingAndKeepsThePose) {
  state->setAnimation(0, "move", true);
  state->addAnimation(0, "hold20", false, 0);
  state->setAnimation(1, "lift", false);
  step(0.5f);
  EXPECT_NEAR(x(), 5, 1e-4f);
  events.clear();
  state->clearTracks();
  EXPECT_FALSE(state->current(0));
  EXPECT_FALSE(state->current(1));
  ASSERT_EQ(events.size(), 2u) << describe(events);  // the queued one never started: no event
  EXPECT_EQ(events[0].type, AnimationEventType::End);
  EXPECT_EQ(events[1].type, AnimationEventType::End);
  step(1.0f);
  // With no track left, apply() returns false and leaves the skeleton alone, so the picture
  // freezes at x = 5 and does not jump to rest.
  EXPECT_FALSE(state->apply(*skeleton));
  EXPECT_NEAR(skeleton->bones()[1].position.x, 5, 1e-4f);
  EXPECT_NEAR(skeleton->bones()[2].position.y, 5, 1e-4f);
  EXPECT_EQ(events.size(), 2u);  // nothing queued comes back
}

TEST_F(AnimationStateTest, ClearOneTrackLeavesTheOthers) {
  state->setAnimation(0, "move", true);
  state->setAnimation(1, "lift", false);
  step(0.5f);
  state->clearTrack(1);
  EXPECT_TRUE(state->current(0));
  EXPECT_FALSE(state->current(1));
  step(0.25f);
  // Track 0 was not disturbed: 0.75 s of "move" gives 7.5.
  EXPECT_NEAR(x(), 7.5f, 1e-4f);
  // Another track is still playing, so apply() does pose the skeleton, and a bone that nothing
  // keys any more returns to rest. After clearTracks() the old pose would have stayed.
  EXPECT_NEAR(skeleton->bones()[2].position.y, 0, 1e-4f);  // no longer keyed: back to rest
}

TEST_F(AnimationStateTest, MixCrossfadesTheBonePose) {
  struct Case {
    const char* label;
    float defaultMix;
    float pairMix;  // < 0: none set
    float x1, x2;   // at 0.1 s and 0.25 s after the change
  };
  // Mixing from 10 to 20 over 0.2 s is halfway after 0.1 s, so x is 15, and it is finished at 0.25
  // s. A pair mix of 0 is a real setting that beats the default, which is why "none set" has to be
  // negative here.
  const Case cases[] = {
      {"mix 0 switches at once", 0, -1, 20, 20},
      {"default mix 0.2", 0.2f, -1, 15, 20},
      {"pair mix 0.2", 0, 0.2f, 15, 20},
      {"pair mix 0 beats the default", 0.2f, 0, 20, 20},
  };
  for (const Case& c : cases) {
    // A new state for each case, because default and pair mixes would otherwise carry over into
    // the next one.
    load();
    state->setDefaultMix(c.defaultMix);
    if (c.pairMix >= 0) state->setMix("hold10", "hold20", c.pairMix);
    state->setAnimation(0, "hold10", true);
    step(0.5f);
    Handle<TrackEntry> to = state->setAnimation(0, "hold20", true);
    EXPECT_NEAR(to->mixDuration(), c.pairMix >= 0 ? c.pairMix : c.defaultMix, 1e-6f) << c.label;
    step(0.1f);
    EXPECT_NEAR(x(), c.x1, 1e-3f) << c.label;
    step(0.15f);
    EXPECT_NEAR(x(), c.x2, 1e-3f) << c.label;
    // Once the fade is over, the new entry lets go of the one it came from.
    EXPECT_EQ(to->mixingFrom(), nullptr) << c.label;  // the fade is over
  }
  // A pair mix is one way; the other way has the default.
  EXPECT_NEAR(state->mix("hold10", "hold20"), 0, 1e-6f);
  // The state is still that of the last case: a pair mix of 0 from "hold10" to "hold20" and a
  // default of 0.2.
  EXPECT_NEAR(state->mix("hold20", "hold10"), 0.2f, 1e-6f);
}

TEST_F(AnimationStateTest, MixAppliesToQueuedTakeOversAndTurnsTheShortWay) {
  state->setMix("hold10", "hold20", 0.5f);
  state->setAnimation(0, "hold10", false);
  state->addAnimation(0, "hold20", false, 0);
  step(1.25f);  // took over at 1.0
  // 0.25 s into a 0.5 s mix is the middle between 10 and 20. The mix starts at the take-over and
  // not at the call that queued the entry.
  EXPECT_NEAR(x(), 15, 1e-3f);

  state->setMix("turn350", "turn10", 0.2f);
  state->setAnimation(0, "turn350", true);
  step(0.1f);
  Handle<TrackEntry> to = state->setAnimation(0, "turn10", true);
  step(0.1f);
  state->apply(*skeleton);
  // From 350 to 10 degrees the short way is 20 degrees through 0, so halfway is 0; the plain
  // average would be 180. Taking the remainder makes 0 and 360 count as the same angle.
  EXPECT_NEAR(std::remainder(skeleton->bones()[1].rotation, 360.0f), 0, 1e-3f);  // via 0, not via 180
  // A mix set on the entry itself before the first update counts too.
  state->setAnimation(0, "turn350", true)->setMixDuration(1);
  // Half of the 1 s mix set on the entry. The earlier 0.2 s fade is over by now, so the turn goes
  // from 10 back to 350 and is again at 0 halfway.
  step(0.5f);
  state->apply(*skeleton);
  EXPECT_NEAR(std::remainder(skeleton->bones()[1].rotation, 360.0f), 0, 1e-3f);
}

TEST_F(AnimationStateTest, ListenerMayChangeTheStateDuringAnEvent) {
  // Starts another animation from inside the delivery of an event, so the state has to allow
  // changes while update() is still on the stack.
  state->addListener([this](const AnimationEvent& e) {
    if (e.type == AnimationEventType::Complete && e.entry.name() == "move") state->setAnimation(0, "hold20", false);
  });
  Handle<TrackEntry> move = state->setAnimation(0, "move", true);
  state->addAnimation(0, "hold10", false, 0);  // replaced by the listener's choice
  step(0.6f, 2);
  ASSERT_TRUE(state->current(0));
  EXPECT_EQ(state->current(0)->name(), "hold20");
  EXPECT_FALSE(move);
  EXPECT_NEAR(x(), 20, 1e-4f);
  // The queued hold10 took over at 1.0, completed nothing, and was replaced.
  std::vector<std::string> order;
  for (const Recorded& e : events) order.push_back(typeName(e.type) + " " + e.name);
  // Events raised by a listener wait behind those already under way. "end move" and "start hold10"
  // come from the same update as the complete, so they are delivered before the end and start
  // caused by the listener.
  std::vector<std::string> expected = {"start move",  "complete move", "end move",
                                       "start hold10", "end hold10",   "start hold20"};
  EXPECT_EQ(order, expected) << describe(events);
}

TEST_F(AnimationStateTest, ListenerMayClearTracksAndRemoveListenersMidWalk) {
  int laterCalls = 0;
  // Declared before the lambda and captured by reference, because the listener removes itself by
  // an id that is known only when addListener() returns.
  int clearer = 0;
  clearer = state->addListener([&](const AnimationEvent& e) {
    if (e.type != AnimationEventType::Complete) return;
    state->clearTracks();
    state->removeListener(clearer);
  });
  state->addListener([&](const AnimationEvent&) { ++laterCalls; });
  state->setAnimation(0, "move", false);
  state->setAnimation(1, "lift", false);
  state->setAnimation(2, "hold10", false);
  // Drops the start events of the three animations, so the counts below cover the update alone.
  laterCalls = 0;
  step(1.0f);  // three completes in one update; the first listener clears everything
  EXPECT_FALSE(state->current(0));
  EXPECT_FALSE(state->current(1));
  // The track goes empty although its complete event was one of several in the same update:
  // clearing from a listener reaches the tracks whose events are still to be delivered.
  EXPECT_FALSE(state->current(2));
  // 3 completes + 3 ends still reach the other listener; the clearer ran once.
  EXPECT_EQ(laterCalls, 6) << describe(events);
  step(1.0f);
  EXPECT_EQ(laterCalls, 6);
}

TEST_F(AnimationStateTest, ResetEmptiesTracksSilently) {
  Handle<TrackEntry> e = state->setAnimation(0, "move", true);
  state->addAnimation(0, "hold20", false, 0);
  step(0.5f);
  events.clear();
  state->reset();
  // Unlike clearTracks(), reset() sends no end events, so listeners do not learn that the entries
  // are gone.
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(e);
  EXPECT_FALSE(state->current(0));
  // Re-initialising the picture: rest pose, then play again.
  skeleton->setToRestPose();
  state->setAnimation(0, "move", true);
  // No update has run since the new start, so "move" is posed at time 0.
  EXPECT_NEAR(x(), 0, 1e-5f);
}

TEST_F(AnimationStateTest, TimeScaleSpeedsUpAndPauses) {
  Handle<TrackEntry> e = state->setAnimation(0, "move", true);
  state->setTimeScale(2);
  step(0.25f);
  // 0.25 s at double speed counts as 0.5 s of track time.
  EXPECT_NEAR(e->trackTime(), 0.5f, 1e-6f);
  state->setTimeScale(0);
  step(1.0f);
  EXPECT_NEAR(e->trackTime(), 0.5f, 1e-6f);
  state->setTimeScale(-3);
  // A negative scale is held at 0, so it pauses and does not play backwards.
  EXPECT_EQ(state->timeScale(), 0);
  state->setTimeScale(1);
  step(-1.0f);  // time never runs back
  EXPECT_NEAR(e->trackTime(), 0.5f, 1e-6f);
}

TEST_F(AnimationStateTest, SlotTimelinesSwitchAttachmentsAndFadeAlpha) {
  state->setAnimation(0, "blink", false);
  struct Case {
    float at;
    const char* attachment;  // null: none
    float alpha;
  };
  // Attachments switch at their keys and do not blend: at 0.7 the slot is still "shut", as the
  // next key comes at 0.75 and takes the attachment away. Alpha runs evenly from 1 to 0 over the
  // second, so 0.7 s gives 0.3.
  const Case cases[] = {{0.25f, "open", 0.75f}, {0.5f, "shut", 0.5f}, {0.7f, "shut", 0.3f}, {0.8f, nullptr, 0.2f}};
  float now = 0;
  for (const Case& c : cases) {
    // The cases give times from the start, so each step covers the difference to the one before.
    step(c.at - now);
    now = c.at;
    state->apply(*skeleton);
    const Attachment* a = skeleton->attachment(0);
    if (c.attachment) {
      ASSERT_NE(a, nullptr) << c.at;
      EXPECT_EQ(a->name, c.attachment) << c.at;
    } else {
      EXPECT_EQ(a, nullptr) << c.at;
    }
    EXPECT_NEAR(skeleton->slots()[0].color.a, c.alpha, 1e-4f) << c.at;
    EXPECT_EQ(skeleton->slots()[0].color.g, 0.0f);  // the colour key: red
  }
}

TEST_F(AnimationStateTest, HigherTracksOverrideWhatTheyKey) {
  state->setAnimation(0, "move", true);
  state->setAnimation(1, "hold20", true);
  state->setAnimation(2, "lift", true);
  step(0.5f);
  // Tracks 0 and 1 both key x on bone "a". The higher one replaces the value: 20, where "move"
  // alone would give 5 and a sum 25.
  EXPECT_NEAR(x(), 20, 1e-4f);
  EXPECT_NEAR(skeleton->bones()[2].position.y, 5, 1e-4f);
  // "lift" keys y alone, and its translation is added to the rest position, so the x of 1 from the
  // skeleton remains.
  EXPECT_NEAR(skeleton->bones()[2].position.x, 1, 1e-4f);  // rest x kept
}

TEST_F(AnimationStateTest, ApplyRefusesASkeletonOfOtherData) {
  ConsoleCapture capture;
  // The same text parsed again gives another data object. The check goes by the object and not by
  // equal content.
  auto other = SkeletonData::parse(testSkeleton());
  Skeleton stranger(other.data);
  state->setAnimation(0, "move", true);
  EXPECT_FALSE(state->apply(stranger));
  EXPECT_TRUE(capture.contains(LogLevel::Warning, "other data"));
  // One state may pose several skeletons of its own data.
  Skeleton second(data);
  step(0.5f);
  EXPECT_TRUE(state->apply(second));
  EXPECT_NEAR(second.bones()[1].position.x, 5, 1e-4f);
}

// The level flow on the sample picture, frame by frame at 60 fps.
TEST(AnimationStateSample, FlagPlaysBeforeThenCompleteThenAfter) {
  auto loaded = SkeletonData::loadFile(std::filesystem::path(INK_SOURCE_DIR) / "resources/Anim/flag.json");
  ASSERT_TRUE(loaded) << loaded.error;
  Skeleton sk(loaded.data);
  AnimationState state(loaded.data);
  std::vector<DrawItem> items;
  // The steps of one picture frame in the order they depend on each other: time, local pose, world
  // transforms, draw items. A fatal assert in here leaves this lambda but not the test.
  auto frame = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      state.update(1 / 60.0f);
      state.apply(sk);
      sk.updateWorldTransforms();
      sk.drawItems(items);
      for (const DrawItem& d : items) {
        // Checks the numbers that reach drawing, where a NaN from a mix or a transform would show
        // up.
        ASSERT_TRUE(std::isfinite(d.world.tx) && std::isfinite(d.world.ty) && std::isfinite(d.world.a));
      }
    }
  };
  int star = loaded.data->findSlot("star");
  // Asks for the slot's attachment at the time of the call, since animations switch it on and off.
  auto starShown = [&] { return sk.attachment(static_cast<size_t>(star)) != nullptr; };

  ASSERT_TRUE(state.setAnimation(0, "before", true));
  // 200 frames are more than 3 s, long enough for the pose to be looked at well after the start.
  frame(200);
  EXPECT_EQ(items.size(), 5u);  // no star while unsolved
  EXPECT_FALSE(starShown());
  int cloth = loaded.data->findBone("cloth");
  EXPECT_NEAR(sk.bones()[static_cast<size_t>(cloth)].position.y, 2.5f - 1.4f, 1e-4f);  // half-mast

  // Solved: re-initialise, play "complete" once and "after" 0.5 s later.
  state.reset();
  // reset() empties the tracks, and the rest pose clears what "before" left on the bones, so
  // "complete" starts from a known picture.
  sk.setToRestPose();
  state.setAnimation(0, "complete", false);
  state.addAnimation(0, "after", true, 0.5f);
  // 20 frames are about 0.33 s, still short of the 0.5 s delay, so "complete" is the current one.
  frame(20);
  EXPECT_TRUE(starShown());
  EXPECT_EQ(state.current(0)->name(), "complete");
  // 32 frames in all are about 0.53 s, just past the delay.
  frame(12);
  EXPECT_EQ(state.current(0)->name(), "after");
  // Another 5 s shows that "after" stays current and that the star and the raised cloth remain.
  frame(300);
  EXPECT_EQ(state.current(0)->name(), "after");
  EXPECT_TRUE(starShown());
  EXPECT_EQ(items.size(), 6u);
  EXPECT_NEAR(sk.bones()[static_cast<size_t>(cloth)].position.y, 2.5f, 1e-4f);  // at the top
}

}  // namespace
}  // namespace engine::anim
