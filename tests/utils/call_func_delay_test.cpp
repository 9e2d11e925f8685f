/*
 * Checks delayed calls by scheduling actions through CallFuncDelay, moving the world's clock
 * forward and looking at what has run. Delays count in game time, which follows the time scale, or
 * in real time, which does not. One shared instance lives in the persistent scene, and a pending
 * call survives a scene load. The actions write to locals of the test by reference, so each must
 * have run or been dropped before those locals end. The console lines show how a throwing action
 * is reported.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "tests/support/world_fixture.h"
#include "utils/call_func_delay.h"
#include "utils/constants.h"
#include "utils/utils_components.h"

using namespace ink;
using engine::Handle;
using engine::LogLevel;
using engine::SceneObject;

namespace {

// An empty component that serves as the target of a bound call, so that a test can end its life by
// destroying the object.
struct Owner : engine::Component {};

class CallFuncDelayTest : public test::WorldFixture {
 protected:
  // Registration comes before each test body, because the tests add, find and create CallFuncDelay
  // as a component.
  void SetUp() override { RegisterUtilsComponents(world().registry()); }

  std::vector<CallFuncDelay*> all() { return world().findObjectsOfType<CallFuncDelay>(true); }
};

TEST_F(CallFuncDelayTest, ZeroDelayRunsInALaterFrameAndOnlyOnce) {
  runFrames(1);
  std::vector<std::string> ran;
  CallFuncDelay::CallFunc(0, true, [&] { ran.push_back("real"); });
  CallFuncDelay::CallFunc(0, false, [&] { ran.push_back("game"); });
  // A negative delay acts like zero: the call waits for a later frame and keeps its place in the
  // order.
  CallFuncDelay::CallFunc(-1, false, [&] { ran.push_back("negative"); });
  EXPECT_TRUE(ran.empty());  // never inside the call

  runFrames(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"real", "game", "negative"}));  // due together: in scheduling order
  runFrames(10);
  EXPECT_EQ(ran.size(), 3u);
}

TEST_F(CallFuncDelayTest, DelayCountsInGameOrRealTimeAsAsked) {
  struct Case {
    bool isRealTime;
    double timeScale;
    float delay;
    double realSeconds;  // when it should fall due
  };
  const Case cases[] = {
      {false, 1.0, 1.0f, 1.0},
      {false, 0.5, 1.0f, 2.0},  // stretched by the time scale
      {false, 2.0, 1.0f, 0.5},
      {true, 0.5, 1.0f, 1.0},   // real time ignores it
      {true, 0.0, 1.5f, 1.5},   // and runs while the game time is frozen
  };
  runFrames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "real " << c.isRealTime << " scale " << c.timeScale);
    world().setTimeScale(c.timeScale);
    int ran = 0;
    CallFuncDelay::CallFunc(c.delay, c.isRealTime, [&] { ++ran; });
    // The count is checked 0.1 s before and after the due time. With scale 0.5 and a delay of 1 s,
    // nothing has run at 1.9 s and the call has run at 2.1 s. That also ends the pending call
    // before its captured counter goes out of scope.
    runFor(c.realSeconds - 0.1);
    EXPECT_EQ(ran, 0);
    runFor(0.2);
    EXPECT_EQ(ran, 1);
  }
}

TEST_F(CallFuncDelayTest, GameTimeDelayHoldsWhileTheScaleIsZero) {
  runFrames(1);
  world().setTimeScale(0);
  int ran = 0;
  CallFuncDelay::CallFunc(0.1f, false, [&] { ++ran; });
  // Five real seconds are fifty times the delay, yet none of them count at scale 0. Once the scale
  // is 1 again, 0.2 s is enough.
  runFor(5);
  EXPECT_EQ(ran, 0);
  world().setTimeScale(1);
  runFor(0.2);
  EXPECT_EQ(ran, 1);
}

TEST_F(CallFuncDelayTest, EmptyActionWaitsAndDoesNothing) {
  // Test mode is on so that a caught error would be logged. Calling an empty std::function throws,
  // so the empty console shows that the action is skipped and not called and caught.
  ScopedTestMode on(true);
  CallFuncDelay::CallFunc(0.2f, false, nullptr);
  CallFuncDelay::CallFunc(0.2f, true, nullptr);
  runFor(1);
  EXPECT_TRUE(console().lines().empty());
}

TEST_F(CallFuncDelayTest, ThrowingActionLogsOneRedLineAndLaterCallsRun) {
  ScopedTestMode on(true);
  int later = 0;
  CallFuncDelay::CallFunc(0.1f, false, [] { throw std::runtime_error("boom"); });
  // This call falls due together with the throwing one and is scheduled after it, so it shows that
  // the exception does not stop the rest of that frame's calls.
  CallFuncDelay::CallFunc(0.1f, false, [&] { ++later; });
  CallFuncDelay::CallFunc(0.5f, true, [&] { ++later; });
  runFor(1);

  EXPECT_EQ(later, 2);
  ASSERT_EQ(console().count("CallFuncDelay error:"), 1u);
  const auto lines = console().lines();
  ASSERT_EQ(lines.size(), 1u);  // caught: the routine itself reports nothing
  EXPECT_EQ(lines[0].level, LogLevel::Info);
  EXPECT_EQ(lines[0].text, "<color=red>CallFuncDelay error:boom</color>");
}

TEST_F(CallFuncDelayTest, ThrowingActionIsSilentWithoutTestMode) {
  ScopedTestMode off(false);
  CallFuncDelay::CallFunc(0, false, [] { throw std::runtime_error("boom"); });
  // An int is not a std::exception and has no what(), so this covers the path for other thrown
  // types. It must neither log nor escape into the frame loop.
  CallFuncDelay::CallFunc(0, false, [] { throw 42; });
  runFrames(2);
  EXPECT_TRUE(console().lines().empty());
}

TEST_F(CallFuncDelayTest, CallScheduledBeforeASceneLoadRunsAfterIt) {
  addResource("Scenes/Next.json", R"({"format": "inktrail.objects", "version": 1, "roots": [{"name": "NextThing"}]})");
  runFrames(1);
  int ran = 0;
  CallFuncDelay::CallFunc(0.5f, false, [&] { ++ran; });
  ASSERT_TRUE(world().loadScene("Next"));
  // One frame completes the load while most of the 0.5 s is still to come, so the call is pending
  // across the change of scene.
  runFrames(1);
  ASSERT_EQ(world().activeSceneName(), "Next");
  ASSERT_NE(world().find("NextThing"), nullptr);
  EXPECT_EQ(ran, 0);
  runFor(1);
  EXPECT_EQ(ran, 1);
}

TEST_F(CallFuncDelayTest, OneInstanceMadeOnDemandAndDuplicatesRemoveThemselves) {
  CallFuncDelay* first = CallFuncDelay::getInstance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CallFuncDelay::getInstance(), first);
  ASSERT_EQ(all().size(), 1u);
  EXPECT_EQ(first->gameObject().name(), "CallFuncDelay");
  EXPECT_EQ(first->gameObject().scene(), engine::kPersistentScene);

  SceneObject& other = world().createObject("Another");
  other.addComponent<CallFuncDelay>();
  // The handle can be asked about the object after it is destroyed, where the plain reference
  // would dangle. It shows that the duplicate's whole object goes, not just its component.
  Handle<SceneObject> otherHandle(&other);
  runFrames(1);
  EXPECT_FALSE(otherHandle.alive());
  EXPECT_EQ(CallFuncDelay::getInstance(), first);
  EXPECT_EQ(all().size(), 1u);
}

TEST_F(CallFuncDelayTest, GetInstanceTakesOneFromTheScenes) {
  SceneObject& placed = world().createObject("Placed");
  CallFuncDelay& c = placed.addComponent<CallFuncDelay>();
  // With the static handle cleared, getInstance() has to search the scenes. The count of one
  // afterwards shows that it took the placed component and did not create a second.
  CallFuncDelay::instance.reset();  // as if no one had registered yet
  EXPECT_EQ(CallFuncDelay::getInstance(), &c);
  EXPECT_EQ(all().size(), 1u);
}

TEST_F(CallFuncDelayTest, BoundCallIsSkippedOnceItsTargetIsGone) {
  runFrames(1);
  SceneObject& doomed = world().createObject("Doomed");
  Owner& doomedOwner = doomed.addComponent<Owner>();
  SceneObject& kept = world().createObject("Kept");
  Owner& keptOwner = kept.addComponent<Owner>();
  std::vector<std::string> ran;
  // The first target is destroyed before its call falls due, and the third call is bound to an
  // empty handle, which counts as gone. Only the call whose target is still alive runs.
  CallFuncDelay::CallFunc(0.2f, false, &doomedOwner, [&] { ran.push_back("doomed"); });
  CallFuncDelay::CallFunc(0.2f, true, &keptOwner, [&] { ran.push_back("kept"); });
  CallFuncDelay::CallFunc(0.2f, false, Handle<engine::Trackable>(), [&] { ran.push_back("none"); });
  world().destroy(doomed);
  runFor(0.5);
  EXPECT_EQ(ran, (std::vector<std::string>{"kept"}));
}

}  // namespace
