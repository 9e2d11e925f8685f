// Hint points: the hit test, the radius each point copies once, and the
// reveal that pulses the points one after another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameplay/circle_collider_2d.h"
#include "gameplay/game_prefab_manager.h"
#include "tests/gameplay/level_test_support.h"

namespace gameplay_test {
namespace {

using engine::Vec2;
using ink::GameConfig;
using ink::HintPointController;

// Tests a single hint point's hit test and radius, then the timed reveal of several points through
// a level controller. Single points come from the shared template with makePoint, while the reveal
// tests build a level and start it first. A point takes its radius from GameConfig when it is
// made, so tests set the tunable before creating the point it should affect. The reveal combines a
// delayed call per point with a repeating tween under that point's PulseId, and hiding treats the
// two differently.
class HintPointTest : public LevelFixture {
 protected:
  // An instance of the hint point template at `at`.
  HintPointController& makePoint(Vec2 at) {
    auto prefab = ink::GamePrefabManager::getInstance()->GetPrefab_HintPoint();
    EXPECT_NE(prefab, nullptr);
    engine::SceneObject* o = world().instantiate(*prefab, engine::Vec3(at, 0), engine::Quat::identity());
    HintPointController* hp = o ? o->getComponent<HintPointController>() : nullptr;
    EXPECT_NE(hp, nullptr) << "the template carries the controller";
    return *hp;
  }
  static engine::SpriteRenderer* child(HintPointController& hp, const char* name) {
    engine::Transform* t = hp.transform().find(name);
    return t ? t->gameObject().getComponent<engine::SpriteRenderer>() : nullptr;
  }
};

struct HitCase {
  const char* name;
  float radius;
  Vec2 point;
  Vec2 stroke;
  bool touches;
};

TEST_F(HintPointTest, AStrokePointWithinTheRadiusTouchesBoundIncluded) {
  // The bound is included: for radius 5, (3, -4) gives 9 + 16 = 25, which still touches, while (3,
  // 4.001) gives about 25.008 and misses.
  const std::vector<HitCase> cases = {
      {"on the centre", 0.7f, {1, 2}, {1, 2}, true},
      {"exactly on the radius", 0.7f, {0, 0}, {0.7f, 0}, true},
      {"exactly on the radius, 3-4-5", 5, {0, 0}, {3, -4}, true},
      {"just outside", 5, {0, 0}, {3, 4.001f}, false},
      {"far away", 0.7f, {1, 2}, {-1, -2}, false},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before makePoint, because changing the tunable later has no effect on an existing
    // point.
    GameConfig::CF_HINT_RADIUS = c.radius;
    HintPointController& hp = makePoint(c.point);
    // The call both returns the touched state and stores it in IS_DRAW, which the next check
    // reads.
    EXPECT_EQ(hp.CheckDrawed(c.stroke), c.touches);
    EXPECT_EQ(hp.IS_DRAW, c.touches);
    world().destroyImmediate(hp.gameObject());
  }
}

TEST_F(HintPointTest, ATouchStaysUntilTheStrokeIsReset) {
  HintPointController& hp = makePoint({0, 0});
  EXPECT_TRUE(hp.CheckDrawed({0.1f, 0.1f}));
  EXPECT_TRUE(hp.CheckDrawed({50, 50})) << "sticky for the rest of the stroke";
  hp.SetIsDrawed(false);
  // The same far point that was accepted a moment ago now misses, so the earlier result came from
  // the stored touch.
  EXPECT_FALSE(hp.CheckDrawed({50, 50}));
  hp.CheckDrawed({0, 0});
  hp.StartLevel();
  EXPECT_FALSE(hp.IS_DRAW);
}

TEST_F(HintPointTest, TheRadiusIsCopiedOnceWhenThePointIsMade) {
  HintPointController& early = makePoint({0, 0});
  EXPECT_FLOAT_EQ(early.m_Radius, 0.7f) << "the built-in default";
  EXPECT_FLOAT_EQ(early.m_SqrRadius, 0.7f * 0.7f);
  ASSERT_TRUE(early.m_Collider);
  EXPECT_FLOAT_EQ(early.m_Collider->radius, 0.7f);

  GameConfig::CF_HINT_RADIUS = 1.2f;  // a remote value arriving later
  EXPECT_FLOAT_EQ(early.m_Radius, 0.7f);
  // A distance of 1.0 lies between the old radius 0.7 and the new 1.2, so it tells which of them
  // the point uses.
  EXPECT_FALSE(early.CheckDrawed({1.0f, 0}));
  early.StartLevel();
  EXPECT_FLOAT_EQ(early.m_Radius, 0.7f) << "a level start does not read it again";

  HintPointController& late = makePoint({0, 0});
  EXPECT_FLOAT_EQ(late.m_Radius, 1.2f);
  EXPECT_TRUE(late.CheckDrawed({1.0f, 0}));

  // The collider covers the radius in world units, whatever the point's scale.
  late.transform().setLocalScale({2, 2, 1});
  // The collider does not follow a scale change by itself here; Normalize works its radius out
  // again as 1.2 / 2 = 0.6.
  late.Normalize();
  EXPECT_FLOAT_EQ(late.m_Collider->radius, 0.6f);
}

TEST_F(HintPointTest, SetHintNumberNamesThePointAndShowsTheNumber) {
  HintPointController& hp = makePoint({0, 0});
  hp.SetHintNumber(4);
  EXPECT_EQ(hp.m_HintNumber, 4);
  EXPECT_EQ(hp.gameObject().name(), "hint_point_4");
  ASSERT_TRUE(hp.m_LbHintNumber);
  EXPECT_EQ(hp.m_LbHintNumber->text, "4");
}

// Point k starts pulsing k * 0.15 s after the reveal, and keeps pulsing
// between 1 and 0.25 from 0 again each second. The glow, halo ring and
// number come and go with the dot.
TEST_F(HintPointTest, TheRevealPulsesThePointsOneAfterAnother) {
  ink::GameLevelController* level = buildLevel({{-1, 0}, {0, 1}, {1, 0}}).level;
  level->StartLevel();
  runFrames(1);
  for (const auto& h : level->m_ListHintPoint) {
    EXPECT_FALSE(h->m_SpriteRender->enabled());
    EXPECT_FALSE(child(*h, "Glow")->enabled());
    EXPECT_FALSE(h->m_LbHintNumber->enabled());
  }

  level->ShowHint();
  const double revealedAt = world().time().time;
  // -1 marks a point that has not lit up yet, so only its first visible frame is recorded.
  std::vector<double> firstLight(3, -1);
  std::vector<float> highest(3, 0);
  for (const auto& h : level->m_ListHintPoint) {
    EXPECT_TRUE(h->m_SpriteRender->enabled());
    EXPECT_TRUE(child(*h, "Glow")->enabled());
    EXPECT_TRUE(child(*h, "Halo")->enabled());
    EXPECT_TRUE(h->m_LbHintNumber->enabled());
    EXPECT_FLOAT_EQ(h->CurrentAlpha(), 0);
  }
  // Covers the peak of the last point, which starts at 0.45 s and is brightest half a second
  // later, at 0.95 s.
  while (world().time().time - revealedAt < 1.3) {
    runFrames(1);
    for (size_t k = 0; k < 3; ++k) {
      const float a = level->m_ListHintPoint[k]->CurrentAlpha();
      if (a > 0 && firstLight[k] < 0) firstLight[k] = world().time().time - revealedAt;
      highest[k] = std::max(highest[k], a);
    }
  }
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE("point " + std::to_string(k + 1));
    // Even the first point waits: index 0 is due at 0.15 s, index 1 at 0.30 s and index 2 at 0.45
    // s.
    const double due = 0.15 * static_cast<double>(k + 1);
    EXPECT_GE(firstLight[k], due - 1e-9);
    EXPECT_LE(firstLight[k], due + 2.5 * kStep) << "within the frames that follow";
    EXPECT_FLOAT_EQ(highest[k], 1);
    EXPECT_TRUE(engine().tweens().isTweening(level->m_ListHintPoint[k]->PulseId()));
  }

  // Point 1: peak at 0.15 + 0.5, 0.25 at 0.15 + 1.0, then from 0 again.
  HintPointController& first = *level->m_ListHintPoint[0];
  runFor(0.25);  // 1.55 s after the reveal: 0.4 s into the second round
  EXPECT_GT(first.CurrentAlpha(), 0.5f);
  EXPECT_LT(first.CurrentAlpha(), 1.0f);
  // The glow is faint even at full pulse: 0x2E is 46, and 46 / 255 is about 0.18. The pulse scales
  // this base alpha instead of replacing it.
  const float glowBase = 0x2E / 255.0f;
  EXPECT_NEAR(child(first, "Glow")->color.a, glowBase * first.CurrentAlpha(), 1e-4);
  EXPECT_NEAR(first.m_LbHintNumber->color.a, first.CurrentAlpha(), 1e-4);
  EXPECT_EQ(first.m_SpriteRender->color.r, first.m_OriginColor.r) << "the dot keeps its colour";
}

TEST_F(HintPointTest, HidingStopsThePulseButNotAWaitingReveal) {
  ink::GameLevelController* level = buildLevel({{-1, 0}, {1, 0}}).level;
  level->StartLevel();
  level->ShowHint();
  // 0.2 s falls between the two start times, 0.15 s and 0.30 s.
  runFor(0.2);  // point 1 pulses, point 2 still waits
  HintPointController& first = *level->m_ListHintPoint[0];
  HintPointController& second = *level->m_ListHintPoint[1];
  ASSERT_TRUE(engine().tweens().isTweening(first.PulseId()));
  ASSERT_FALSE(engine().tweens().isTweening(second.PulseId()));

  level->HideHint();
  EXPECT_FALSE(engine().tweens().isTweening(first.PulseId()));
  EXPECT_FALSE(first.m_SpriteRender->enabled());
  EXPECT_FALSE(first.m_LbHintNumber->enabled());
  // Now 0.5 s after the reveal, past the second point's start at 0.30 s. HideHint ended the
  // running tween but did not withdraw the waiting call.
  runFor(0.3);
  EXPECT_TRUE(engine().tweens().isTweening(second.PulseId())) << "its delayed call still came";
  EXPECT_FALSE(second.m_SpriteRender->enabled()) << "on a hidden dot";
  EXPECT_FALSE(engine().tweens().isTweening(first.PulseId()));

  // A new reveal starts over without a second pulse on the same point.
  level->ShowHint();
  runFor(0.6);
  EXPECT_TRUE(second.m_SpriteRender->enabled());
  // The kill returns how many tweens it ended. The second point was still pulsing from the first
  // reveal, so 1 means the new pulse replaced the old one and did not stack on it.
  EXPECT_EQ(engine().tweens().kill(second.PulseId()), 1);
}

TEST_F(HintPointTest, ALevelStartHidesTheDecorationObject) {
  HintPointController& hp = makePoint({0, 0});
  engine::SceneObject& ui = world().createObject("Ui");
  ui.transform().setParent(&hp.transform());
  // Attached by hand, so the test does not depend on what the template puts in this field.
  hp.m_UI = &ui;
  hp.StartLevel();
  EXPECT_FALSE(ui.activeSelf());
  hp.ShowHint();
  EXPECT_FALSE(ui.activeSelf()) << "never shown again";
}

}  // namespace
}  // namespace gameplay_test
