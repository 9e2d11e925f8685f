// A scripted tap on a UI element by object path, through the Engine's
// canvases: the button under it clicks; a path that names nothing, an
// inactive element or an object that is no UI element fails the run with a
// line naming it. And the frame-time figures of a run.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/app/frame_stats.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

// Runs a tap script against a small menu built in code. Play is active, Hidden is switched off,
// and Thing has no RectTransform; the two counters tell which buttons were really clicked.
class ScriptedTap : public test::EngineFixture {
 protected:
  void bootWith(const std::string& script) {
    // The temporary stream closes at the end of its statement, so the whole script is on disk
    // before boot is given its path.
    const auto file = dataDir() / "taps.jsonl";
    { std::ofstream(file) << script; }
    EngineOptions o = defaultOptions();
    o.screenWidth = 160;
    o.screenHeight = 284;
    o.inputScript = file;
    o.seconds = 0.4;  // run() ends there
    boot(o);
    // The objects are created between boot and run(), so they are in place when the first event
    // comes due at 0.05 s.
    SceneObject& menu = world().createObject("Menu");
    menu.addComponent<Canvas>();
    menu.addComponent<CanvasScaler>();
    menu.addComponent<RectTransform>();
    auto button = [&](const char* name, Vec2 anchor) -> Button& {
      SceneObject& b = world().createObject(name);
      b.transform().setParent(&menu.transform(), false);
      auto& r = b.addComponent<RectTransform>();
      r.setAnchor(anchor);
      r.sizeDelta = {120, 80};
      b.addComponent<Image>();
      return b.addComponent<Button>();
    };
    play = &button("Play", {0.25f, 0.75f});
    play->onClick.add([this] { ++clicks; });
    Button& hidden = button("Hidden", {0.75f, 0.25f});
    hidden.onClick.add([this] { ++hiddenClicks; });
    hidden.gameObject().setActive(false);
    world().createObject("Thing");
  }
  Button* play = nullptr;
  int clicks = 0, hiddenClicks = 0;
};

// Both taps fall well before the run ends at 0.4 s. The second one names its own touch id, the
// first leaves it out, and each must give one click.
TEST_F(ScriptedTap, PressesTheCentreOfTheElementAtThePath) {
  bootWith(R"({"t": 0.05, "tap": "Menu/Play"}
{"t": 0.20, "tap": "Menu/Play", "id": 3})");
  EXPECT_EQ(engine().run(), 0);
  EXPECT_EQ(clicks, 2);
}

// Three bad taps come before a good one. A failed tap marks the run, so run() returns 1, but it
// does not stop the script: the tap at 0.20 s still clicks.
TEST_F(ScriptedTap, WhatCannotBeTappedFailsTheRunNamingThePath) {
  bootWith(R"({"t": 0.05, "tap": "Menu/Nope"}
{"t": 0.10, "tap": "Menu/Hidden"}
{"t": 0.15, "tap": "Thing"}
{"t": 0.20, "tap": "Menu/Play"})");
  EXPECT_EQ(engine().run(), 1);
  EXPECT_TRUE(engine().failed());
  EXPECT_TRUE(console().contains(LogLevel::Error, "taps.jsonl: line 1: tap \"Menu/Nope\": no such object"));
  EXPECT_TRUE(console().contains(LogLevel::Error, "line 2: tap \"Menu/Hidden\": is inactive"));
  EXPECT_TRUE(console().contains(LogLevel::Error, "line 3: tap \"Thing\": is not a UI element"));
  EXPECT_EQ(hiddenClicks, 0);
  EXPECT_EQ(clicks, 1) << "the run goes on with the next event";
}

// With samples of 1 to 200 ms the nearest rank for the median is 0.5 * 200 = 100, so 100 ms, where
// averaging the two middle values would give 100.5. For p99 it is 0.99 * 200 = 198. The tolerance
// is small enough to tell the two methods apart.
TEST(FrameStats, MedianP99AndMaxAreNearestRanks) {
  FrameStats stats;
  EXPECT_EQ(stats.summary().frames, 0u);
  for (int ms = 1; ms <= 200; ++ms) stats.add(ms / 1000.0);
  const FrameStats::Summary s = stats.summary();
  EXPECT_EQ(s.frames, 200u);
  EXPECT_NEAR(s.medianMs, 100, 1e-3);
  EXPECT_NEAR(s.p99Ms, 198, 1e-3);
  EXPECT_NEAR(s.maxMs, 200, 1e-3);
  EXPECT_EQ(FrameStats::describe(s), "frames 200, median 100.00 ms, p99 198.00 ms, max 200.00 ms");
}

}  // namespace
