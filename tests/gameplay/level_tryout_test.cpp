// LevelTryout: which asset it plays, and strokes judged as the game session
// judges them, through the real stroke component.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/input.h"
#include "gameplay/drawing_physics_2d.h"
#include "gameplay/level_tryout.h"
#include "tests/gameplay/level_test_support.h"

namespace gameplay_test {
namespace {

using engine::Vec2;
using ink::LevelTryout;

// Puts a LevelTryout on a scene, draws strokes through its level's hint points and checks the
// verdicts, counters and stroke state that result. The tests about judging and about an absent
// asset add the component themselves by number on the LevelPreview scene, while the test of the
// option loads LevelTry and finds the component already there. The options object belongs to the
// fixture and is registered by pointer, so TearDown unregisters it before the base class does its
// own teardown.
class LevelTryoutTest : public LevelFixture {
 protected:
  void TearDown() override {
    world().setService<ink::LevelTryoutOptions>(nullptr);
    LevelFixture::TearDown();
  }

  LevelTryout* tryoutOf(int prefabNumber) {
    loadScene("LevelPreview");
    engine::SceneObject& o = world().createObject("Tryout");
    auto& t = o.addComponent<LevelTryout>();
    // Set after the component is added but before the first frame runs, so that the frames below
    // already work with the wanted number.
    t.m_PrefabNumber = prefabNumber;
    runFrames(2);
    return &t;
  }

  ink::LevelTryoutOptions options_;
};

TEST_F(LevelTryoutTest, PlaysTheAssetTheGameWasToldElseItsOwn) {
  struct Case {
    std::optional<int> option;
    int played;
  };
  // Without an option the scene's own number 1 plays; option 3 replaces it, giving LV_3 and the
  // title LEVEL 3.
  for (const Case& c : {Case{std::nullopt, 1}, Case{3, 3}}) {
    options_.level = c.option;
    world().setService<ink::LevelTryoutOptions>(&options_);
    loadScene("LevelTry");
    runFrames(1);  // it starts
    auto* t = world().findObjectOfType<LevelTryout>();
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->Level(), nullptr);
    EXPECT_EQ(t->PrefabNumber(), c.played);
    EXPECT_EQ(t->Level()->m_Level.m_Level, c.played);
    EXPECT_EQ(t->Level()->gameObject().name(), "LV_" + std::to_string(c.played));
    ASSERT_TRUE(t->m_Title);
    EXPECT_EQ(t->m_Title->text, "LEVEL " + std::to_string(c.played));
    EXPECT_EQ(t->Level()->m_ListHintPoint.size(), t->Level()->m_Level.m_ListHintPos.size()) << "the level started";
    ASSERT_NE(t->Drawing(), nullptr);
    EXPECT_TRUE(t->Drawing()->canDraw);
    EXPECT_FALSE(t->Drawing()->userTouchCanvas);
  }
}

TEST_F(LevelTryoutTest, RejectsShortAndOverlongStrokesAndWinsOnARightOne) {
  LevelTryout* t = tryoutOf(2);
  ASSERT_NE(t->Level(), nullptr);
  int judged = 0;
  t->OnStrokeJudged.push_back([&](const LevelTryout::Verdict&) { ++judged; });
  const std::vector<Vec2> pts = t->Level()->m_Level.m_ListHintPos;
  ASSERT_EQ(pts.size(), 4u);

  // Three of the four points: rejected, with the fourth named, and reset.
  drawThrough({pts[0], pts[1], pts[2]});
  ASSERT_TRUE(t->LastVerdict());
  EXPECT_FALSE(t->LastVerdict()->accepted);
  // Missed points are numbered from one, so the skipped pts[3] is reported as 4.
  EXPECT_EQ(t->LastVerdict()->missed, std::vector<int>{4});
  EXPECT_EQ(t->RejectedStrokes(), 1);
  for (const auto& h : t->Level()->m_ListHintPoint) EXPECT_FALSE(h->IS_DRAW);

  // Every point but three times round: over m_Length x 2.5.
  std::vector<Vec2> thrice;
  for (int k = 0; k < 3; ++k) thrice.insert(thrice.end(), pts.begin(), pts.end());
  // Three rounds of four points plus the return to the first make 13 points, so the path is three
  // whole rounds long.
  thrice.push_back(pts.front());
  drawThrough(thrice);
  EXPECT_FALSE(t->LastVerdict()->accepted);
  // No point was missed, so length alone explains this rejection.
  EXPECT_TRUE(t->LastVerdict()->missed.empty());
  EXPECT_GT(t->LastVerdict()->length, t->LastVerdict()->limit);
  EXPECT_FLOAT_EQ(t->LastVerdict()->limit, t->Level()->m_Length * ink::GameConfig::CF_PATH_LENGTH_MAX);
  EXPECT_EQ(t->RejectedStrokes(), 2);
  EXPECT_FALSE(t->IsWon());

  // Once round: accepted, the after picture plays, the level completes.
  std::vector<Vec2> loop = pts;
  loop.push_back(pts.front());
  drawThrough(loop);
  EXPECT_TRUE(t->LastVerdict()->accepted);
  EXPECT_TRUE(t->IsWon());
  EXPECT_TRUE(t->Level()->m_ObjShowAfter->activeSelf());
  EXPECT_FALSE(t->Level()->m_ObjShowBefore->activeSelf());
  // The win is visible as soon as the stroke has been drawn, but completion is only expected after
  // further frames.
  runFrames(2);
  EXPECT_TRUE(t->IsCompleted());
  EXPECT_EQ(judged, 3);

  // A won level takes no more strokes.
  drawThrough(loop);
  // The callback did not run again: the fourth stroke was ignored, not judged and rejected.
  EXPECT_EQ(judged, 3);
  EXPECT_EQ(t->AcceptedStrokes(), 1);
  EXPECT_EQ(t->Drawing()->StrokeObject(), nullptr);
}

TEST_F(LevelTryoutTest, AMissingAssetIsAnErrorAndNothingToDrawOn) {
  LevelTryout* t = tryoutOf(999);  // past the designed levels
  EXPECT_EQ(t->Level(), nullptr);
  EXPECT_TRUE(console().contains(engine::LogLevel::Error, "LevelTryout: no level asset Levels/LV_999"));
  drawThrough({{0, 0}, {1, 1}});
  // With no level, no verdict is ever produced, so the optional stays empty.
  EXPECT_FALSE(t->LastVerdict());
}

}  // namespace
}  // namespace gameplay_test
