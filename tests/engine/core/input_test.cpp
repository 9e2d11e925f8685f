/*
 * Drives the input system frame by frame, through direct touches and through scripts with one JSON
 * object per line. Events are queued first and take effect when a frame runs, so the tests push or
 * feed, run one frame, then look at the touches. Script cases cover timing, the conversion of
 * world points to pixels through the camera, taps on named objects, and messages for bad lines.
 * The last test checks the camera's own conversions in both directions.
 */
#include <gtest/gtest.h>

#include "engine/core/camera.h"
#include "engine/core/input_script.h"
#include "engine/core/world.h"
#include "tests/support/world_fixture.h"

using namespace engine;

class InputTest : public test::WorldFixture {};

TEST_F(InputTest, PhasesFollowTheTouch) {
  struct Step {
    std::function<void()> act;
    TouchPhase phase;
    int count;
  };
  // The empty actions are frames without an event, in which a held finger must read as Stationary.
  Step steps[] = {
      {[&] { touchDown(10, 10); }, TouchPhase::Began, 1},
      {[] {}, TouchPhase::Stationary, 1},
      {[&] { touchMove(20, 10); }, TouchPhase::Moved, 1},
      {[] {}, TouchPhase::Stationary, 1},
      {[&] { touchUp(20, 10); }, TouchPhase::Ended, 1},
  };
  for (auto& s : steps) {
    s.act();
    runFrames(1);
    ASSERT_EQ(world().input().touchCount(), s.count);
    EXPECT_EQ(world().input().touch(0).phase, s.phase);
  }
  // An ended touch is visible for one frame and then gone.
  runFrames(1);
  EXPECT_EQ(world().input().touchCount(), 0);
}

TEST_F(InputTest, TapWithinOneFrameStillBeginsAndCancelIsReported) {
  touchDown(5, 5);
  touchUp(5, 5);
  runFrames(1);
  ASSERT_EQ(world().input().touchCount(), 1);
  // Down and up arrive before the same frame, yet the game must see both phases, so the end is
  // held back to the next frame.
  EXPECT_EQ(world().input().touch(0).phase, TouchPhase::Began);
  runFrames(1);
  EXPECT_EQ(world().input().touch(0).phase, TouchPhase::Ended);
  runFrames(1);
  touchDown(1, 1, 3);
  runFrames(1);
  // The cancel carries id 3 to match the finger put down above.
  world().input().push({InputEvent::Kind::Cancel, 3, {}});
  runFrames(1);
  EXPECT_EQ(world().input().touch(0).phase, TouchPhase::Cancelled);
}

TEST_F(InputTest, ScriptPlaysEventsInTheFirstFrameAtOrAfterTheirTime) {
  // The script's move is given in world units (wx, wy), which need a camera to become pixels.
  auto& cam = world().createObject("cam");
  cam.setTag("MainCamera");
  cam.addComponent<Camera>().orthographicSize = 5.68f;
  setScript(R"({"t": 0.1, "touch": "down", "id": 0, "x": 320, "y": 568}
# a comment
{"t": 0.2, "touch": "move", "wx": 1.0, "wy": 0.0}
{"t": 0.3, "touch": "up", "x": 320, "y": 568}
{"t": 0.35, "key": "back"})");
  bool sawBack = false;
  double downAt = -1;
  Vec2 moved{};
  for (int i = 0; i < 40; ++i) {
    runFrames(1);
    auto& in = world().input();
    if (in.backPressed()) sawBack = true;
    if (in.touchCount() && in.touch(0).phase == TouchPhase::Began) downAt = world().time().realtimeSinceStartup;
    if (in.touchCount() && in.touch(0).phase == TouchPhase::Moved) moved = in.touch(0).position;
  }
  // The event may be late by less than one step but never early; the tiny allowance absorbs
  // rounding in the clock.
  EXPECT_GE(downAt, 0.1 - 1e-9);
  EXPECT_LT(downAt, 0.1 + kStep);
  // The camera sits at the origin, which is the screen centre at x 320, so world x 1 lands at 420.
  EXPECT_NEAR(moved.x, 320 + 100, 1e-3f) << "1 world unit is 100 px when the camera shows 11.36 units on 1136 px";
  EXPECT_TRUE(sawBack);
}

TEST_F(InputTest, ScriptErrorsNameTheLine) {
  // error is a part of the message, so a case can pin down the line number, the reason or both.
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {R"({"touch": "down", "x": 1, "y": 2})", "line 1: needs a number \"t\""},
      {"{\"t\": 0, \"touch\": \"down\", \"x\": 1, \"y\": 2}\n{\"t\": 1, \"touch\": \"drag\", \"x\": 1, \"y\": 2}", "line 2"},
      {R"({"t": 0, "touch": "down", "x": 1})", "needs numbers"},
      {R"(not json)", "line 1: not JSON: "},
      {R"([1, 2])", "line 1: not a JSON object"},
      {R"({"t": 0, "key": "home"})", "unknown key"},
      {R"({"t": 0, "tap": ""})", "needs the object path"},
      {R"({"t": 0, "tap": 3})", "needs the object path"},
      {R"({"t": 0, "tap": "UI/Btn", "key": "back"})", "one of"},
      {R"({"t": 0})", "needs \"touch\", \"key\" or \"tap\""},
      // Values that would overflow later conversions, and hostile documents.
      {R"({"t": 0, "touch": "down", "x": 3e38, "y": 2})", "line 1: \"x\" and \"y\" must be within -1000000..1000000"},
      {R"({"t": 0, "touch": "down", "wx": 1, "wy": -1e7})", "\"wx\" and \"wy\" must be within"},
      {R"({"t": 0, "touch": "down", "id": 99999999999, "x": 1, "y": 2})", "\"id\" must be a whole number 0..2147483647"},
      {R"({"t": 0, "touch": "down", "id": -1, "x": 1, "y": 2})", "\"id\" must be a whole number"},
      {R"({"t": 0, "touch": "down", "id": 1.5, "x": 1, "y": 2})", "\"id\" must be a whole number"},
      {R"({"t": 1e400, "touch": "down", "x": 1, "y": 2})", "line 1: not JSON: number overflow"},
      {R"({"t": 0, "t": 5, "touch": "down", "x": 1, "y": 2})", "key \"t\" given twice"},
      {std::string(10000, '['), "nested deeper than"},
  };
  for (auto& c : cases) {
    std::string error;
    // The label is cut to 80 characters because one case is 10000 brackets long.
    EXPECT_FALSE(InputScript::parse(c.text, &error)) << c.text.substr(0, 80);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// A tap goes down at the located point in the frame of its time and up in
// the next; a path the locator cannot place is an error naming the line
// and the path, and the run goes on with the next event.
TEST_F(InputTest, ScriptTapsPressWhereTheLocatorSaysAndReportWhatItCannotPlace) {
  std::string error;
  auto script = InputScript::parse(R"({"t": 0.05, "tap": "UI/Play"}
{"t": 0.10, "tap": "UI/Gone", "id": 2}
{"t": 0.20, "tap": "UI/Hidden"})",
                                   &error);
  ASSERT_TRUE(script) << error;
  std::vector<std::string> asked;
  // The locator stands in for a UI: it returns a point, or nothing plus a reason that ends up in
  // the script's error. It also records the paths, which shows that each tap was looked up once.
  script->setTapLocator([&](World&, const std::string& path, std::string* why) -> std::optional<Vec2> {
    asked.push_back(path);
    if (path == "UI/Play") return Vec2{100, 200};
    *why = path == "UI/Gone" ? "no such object" : "is inactive";
    return std::nullopt;
  });
  std::vector<std::pair<TouchPhase, Vec2>> seen;
  for (int i = 0; i < 20; ++i) {
    // Feeding comes before the frame, so events that are due are seen in that same frame.
    script->feed(world());
    runFrames(1);
    for (const Touch& t : world().input().touches()) seen.emplace_back(t.phase, t.position);
  }
  EXPECT_TRUE(script->finished());
  EXPECT_EQ(asked, (std::vector<std::string>{"UI/Play", "UI/Gone", "UI/Hidden"}));
  ASSERT_EQ(seen.size(), 2u) << "down in one frame, up in the next, nothing for the others";
  EXPECT_EQ(seen[0].first, TouchPhase::Began);
  EXPECT_EQ(seen[1].first, TouchPhase::Ended);
  EXPECT_EQ(seen[1].second, (Vec2{100, 200}));
  // Errors are kept until taken, and taking them empties the list, as the next check shows. The
  // line numbers are those of the script text.
  EXPECT_EQ(script->takeErrors(), (std::vector<std::string>{"line 2: tap \"UI/Gone\": no such object",
                                                           "line 3: tap \"UI/Hidden\": is inactive"}));
  EXPECT_TRUE(script->takeErrors().empty());

  // Without a locator a tap is an error too, not a crash or a silent skip.
  auto blind = InputScript::parse(R"({"t": 0, "tap": "UI/Play"})", &error);
  blind->feed(world());
  EXPECT_EQ(blind->takeErrors(), (std::vector<std::string>{"line 1: tap \"UI/Play\": no UI to tap in this run"}));
}

TEST_F(InputTest, CameraConvertsBothWays) {
  auto& cam = world().createObject("cam");
  auto& c = cam.addComponent<Camera>();
  c.orthographicSize = 5.68f;
  cam.transform().setPosition({1, 2, -10});
  // With a 640 by 1136 screen the centre pixel maps to the camera's own position, (1, 2).
  Vec3 w = c.screenToWorldPoint({320, 568, 0});
  EXPECT_NEAR(w.x, 1, 1e-4f);
  EXPECT_NEAR(w.y, 2, 1e-4f);
  // Half the view is 5.68 units high and 5.68 * 640 / 1136 = 3.2 wide, so this point is the
  // right-hand corner at y 0, which puts pixel y 0 at the bottom.
  Vec3 s = c.worldToScreenPoint({1 + 3.2f, 2 - 5.68f, 0});
  EXPECT_NEAR(s.x, 640, 1e-2f);
  EXPECT_NEAR(s.y, 0, 1e-2f);
}
