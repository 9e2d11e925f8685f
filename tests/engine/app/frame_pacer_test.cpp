#include "engine/app/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A fake clock: frames take what the test says, sleeps advance the clock.
struct FakeTime {
  double now = 100;
  std::vector<double> sleeps;
  engine::FramePacer pacer(double hz) {
    return engine::FramePacer(hz, [this] { return now; }, [this](double s) {
      sleeps.push_back(s);
      now += s;
    });
  }
};

TEST(FramePacer, QuickFramesWaitForTheNextDueTime) {
  FakeTime t;
  engine::FramePacer pacer = t.pacer(50);
  for (double work : {0.0, 0.005, 0.019}) {
    t.now += work;
    pacer.wait();
  }
  ASSERT_EQ(t.sleeps.size(), 3u);
  EXPECT_NEAR(t.sleeps[0], 0.02, 1e-9);
  EXPECT_NEAR(t.sleeps[1], 0.015, 1e-9);
  EXPECT_NEAR(t.sleeps[2], 0.001, 1e-9);
  EXPECT_NEAR(t.now, 100.06, 1e-9) << "three frames of 1/50 s";
}

TEST(FramePacer, ALateFrameIsNotMadeUpWithABurst) {
  FakeTime t;
  engine::FramePacer pacer = t.pacer(50);
  pacer.wait();          // due at 100.02
  t.now += 0.03;         // a little late (within a period): the next one comes sooner
  pacer.wait();
  EXPECT_EQ(t.sleeps.size(), 1u);
  t.now += 0.001;
  pacer.wait();          // due at 100.06
  ASSERT_EQ(t.sleeps.size(), 2u);
  EXPECT_NEAR(t.now, 100.06, 1e-9);

  t.now += 1.0;          // far behind: the rhythm starts again from now
  pacer.wait();
  pacer.wait();
  ASSERT_EQ(t.sleeps.size(), 3u);
  EXPECT_NEAR(t.sleeps[2], 0.02, 1e-9);
}

TEST(FramePacer, AnUnknownRateIsSixtyHertz) {
  EXPECT_NEAR(engine::FramePacer(0).period(), 1.0 / 60, 1e-12);
  EXPECT_NEAR(engine::FramePacer(-5).period(), 1.0 / 60, 1e-12);
  EXPECT_NEAR(engine::FramePacer(120).period(), 1.0 / 120, 1e-12);
}

}  // namespace
