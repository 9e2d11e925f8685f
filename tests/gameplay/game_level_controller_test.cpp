// The level controller: hint points rebuilt from the stored positions, the
// reference length, the judging queries, the success icon's place, the
// start and end animations with their fall-backs, and the delayed call that
// tells the session.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_state.h"
#include "engine/audio/audio_device.h"
#include "engine/core/resources.h"
#include "tests/gameplay/level_test_support.h"

namespace gameplay_test {
namespace {

using engine::Vec2;
using ink::GameLevelController;
using ink::HintPointController;
using ink::LevelModel;

// Drives a level controller through its whole life: starting from stored positions, judging stroke
// points, ending with animations and a delayed completion call, and writing hand-placed points
// back into the level record. Tests build a small level with buildLevel, call StartLevel to create
// the hint points and the success icon, and then inspect the public fields. Replaced objects go
// away at the end of a frame and the completion call arrives in a later one, so many checks must
// run frames first. Stored positions are world positions, which is why several tests move the
// level root off the origin.
class LevelControllerTest : public LevelFixture {};

// ---- hint points and the reference length --------------------------------------------

struct LengthCase {
  const char* name;
  std::vector<Vec2> points;
  LevelModel::PathType type;
  // Expected perimeter, counting the edge from the last point back to the first.
  float length;
};

// The triangle has sides 3, 4 and 5, so the loop is 12 for both types; leaving out the closing
// edge would give 7.
TEST_F(LevelControllerTest, ReferenceLengthIsTheClosedLoopForBothPathTypes) {
  const std::vector<LengthCase> cases = {
      {"triangle, open", {{0, 0}, {3, 0}, {3, 4}}, LevelModel::PathType::Open, 12},
      {"triangle, closed", {{0, 0}, {3, 0}, {3, 4}}, LevelModel::PathType::Close, 12},
      {"one point", {{1, 2}}, LevelModel::PathType::Close, 0},
      {"no points", {}, LevelModel::PathType::Open, 0},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.name);
    Built b = buildLevel(c.points);
    b.level->m_Level.m_PathType = c.type;
    // A leftover value that StartLevel has to overwrite, even when the right answer is 0.
    b.level->m_Length = 99;
    b.level->StartLevel();
    EXPECT_FLOAT_EQ(b.level->m_Length, c.length);
    EXPECT_FLOAT_EQ(b.level->CalcLengthHint(), c.length);
    EXPECT_EQ(b.level->m_ListHintPoint.size(), c.points.size());
    // Each case builds its own level in the same world, so the old one is removed before the next
    // is made.
    world().destroyImmediate(*b.root);
  }
}

TEST_F(LevelControllerTest, StartLevelRebuildsNumberedHintPointsUnderTheirParent) {
  Built b = buildLevel({{-1, 1}, {1, 1}, {0, -1}});
  // With the root moved, treating a stored position as local would put the first point at (-0.5,
  // 1.25) instead of (-1, 1).
  b.root->transform().setPosition({0.5f, 0.25f, 0});  // the stored positions are world positions
  // Carries the hint point component, so StartLevel must clear it although it is not in the
  // controller's list.
  engine::SceneObject& stale = world().createObject("hint_point_9");
  stale.addComponent<HintPointController>();
  stale.transform().setParent(&b.hints->transform());
  engine::SceneObject& keep = world().createObject("Decoration");  // not a hint point: stays
  keep.transform().setParent(&b.hints->transform());

  b.level->StartLevel();
  b.level->StartLevel();  // a second start makes no duplicates
  runFrames(1);           // the replaced ones go at the end of the frame

  std::vector<HintPointController*> points = hintPointsUnder(*b.hints);
  ASSERT_EQ(points.size(), 3u);
  ASSERT_EQ(b.level->m_ListHintPoint.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    HintPointController* hp = b.level->m_ListHintPoint[static_cast<size_t>(k)].get();
    ASSERT_NE(hp, nullptr);
    // The controller's list and the hierarchy must agree in order, since the numbers 1, 2, 3 are
    // given by list position.
    EXPECT_EQ(hp, points[static_cast<size_t>(k)]);
    EXPECT_EQ(hp->m_HintNumber, k + 1);
    EXPECT_EQ(hp->gameObject().name(), "hint_point_" + std::to_string(k + 1));
    const engine::Vec3 p = hp->transform().position();
    EXPECT_FLOAT_EQ(p.x, b.level->m_Level.m_ListHintPos[static_cast<size_t>(k)].x);
    EXPECT_FLOAT_EQ(p.y, b.level->m_Level.m_ListHintPos[static_cast<size_t>(k)].y);
    EXPECT_FALSE(hp->IS_DRAW);
    ASSERT_TRUE(hp->m_SpriteRender);
    EXPECT_FALSE(hp->m_SpriteRender->enabled()) << "hidden until a hint";
  }
  EXPECT_EQ(world().find("hint_point_9"), nullptr);
  EXPECT_FALSE(keep.destroyed());
  EXPECT_EQ(b.root->name(), "LV_7");
  EXPECT_EQ(b.before->name(), "ObjShowBefore");
  EXPECT_EQ(b.after->name(), "ObjShowAfter");
  EXPECT_TRUE(b.before->activeSelf());
  EXPECT_FALSE(b.after->activeSelf());
}

// ---- judging ---------------------------------------------------------------------------

TEST_F(LevelControllerTest, AStrokeThroughEveryPointInAnyOrderTouchesThemAll) {
  const std::vector<Vec2> square = {{-1.5f, 1.5f}, {1.5f, 1.5f}, {1.5f, -1.5f}, {-1.5f, -1.5f}};
  Built b = buildLevel(square);
  b.level->StartLevel();

  std::vector<Vec2> reversed(square.rbegin(), square.rend());
  // The same corners are visited forwards and backwards; the verdict depends on which points were
  // touched, not on when.
  for (const auto& order : {square, reversed}) {
    EXPECT_FALSE(b.level->CheckIsDrawAllHintPoints());
    // Samples 0.25 apart are much closer together than the 0.7 default hint radius, so no corner
    // can be stepped over.
    for (Vec2 p : sampleAlong(order, true, 0.25f)) b.level->CheckDrawPos(p);
    EXPECT_TRUE(b.level->CheckIsDrawAllHintPoints());
    // Touches stick to the points, so without this reset the second pass would begin with every
    // corner already touched.
    b.level->ResetHintPointState();
  }

  // Three sides only: the fourth corner stays untouched.
  for (Vec2 p : sampleAlong({square[0], square[1], square[2]}, false, 0.25f)) b.level->CheckDrawPos(p);
  // The missed corner (-1.5, -1.5) is 3 units from the nearest part of this stroke, far outside
  // the hint radius.
  EXPECT_FALSE(b.level->CheckIsDrawAllHintPoints());
  b.level->ResetHintPointState();
  for (const auto& h : b.level->m_ListHintPoint) EXPECT_FALSE(h->IS_DRAW);
}

TEST_F(LevelControllerTest, ALevelWithoutHintPointsCountsAsAllTouched) {
  Built b = buildLevel({});
  b.level->StartLevel();
  // With no point left untouched the answer is true for any stroke, so an empty level cannot be
  // failed by this query alone.
  EXPECT_TRUE(b.level->CheckIsDrawAllHintPoints());
  EXPECT_FLOAT_EQ(b.level->m_Length, 0);
}

// ---- the success icon -----------------------------------------------------------------

struct IconCase {
  const char* name;
  bool ownIcon;
  // Used only when ownIcon is true.
  Vec2 ownIconAt;
  // (0, 0) counts as "not stored" and makes the controller fall back to the level's own icon, if
  // there is one.
  Vec2 stored;
  Vec2 expected;
};

TEST_F(LevelControllerTest, TheSharedIconStandsAtTheStoredPlaceOrTheLevelsOwnIcon) {
  const std::vector<IconCase> cases = {
      {"stored (0, 0): the own icon's place", true, {1.5f, -2}, {0, 0}, {1.5f, -2}},
      {"stored place wins", true, {1.5f, -2}, {2, 3}, {2, 3}},
      {"no own icon, stored (0, 0)", false, {}, {0, 0}, {0, 0}},
  };
  for (const IconCase& c : cases) {
    SCOPED_TRACE(c.name);
    Built b = buildLevel({{0, 1}, {1, 0}});
    // Moves the root so that the last case can tell the world origin from the root's own place at
    // (0.5, 0.5).
    b.root->transform().setPosition({0.5f, 0.5f, 0});
    b.level->m_Level.m_IconSuccessPos = c.stored;
    // A handle rather than a pointer, because it must still be testable after the icon it refers
    // to has been destroyed.
    engine::Handle<engine::SceneObject> own;
    if (c.ownIcon) {
      engine::SceneObject& o = world().createObject("MyIcon");
      o.transform().setParent(&b.root->transform());
      o.transform().setPosition(engine::Vec3(c.ownIconAt, 0));
      b.level->m_IconSuccess = &o.addComponent<ink::IconSuccessController>();
      own = &o;
    }
    b.level->StartLevel();
    // Lets the replaced icon really go away; the handle is checked for that below.
    runFrames(1);

    ink::IconSuccessController* icon = b.level->m_IconSuccess.get();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->gameObject().name(), "iconSuccess");
    EXPECT_EQ(icon->transform().parent(), &b.root->transform());
    EXPECT_FLOAT_EQ(icon->transform().position().x, c.expected.x);
    EXPECT_FLOAT_EQ(icon->transform().position().y, c.expected.y);
    EXPECT_FALSE(icon->gameObject().activeSelf()) << "hidden until the level is won";
    EXPECT_FALSE(own) << "the level's own icon is replaced";
    // Falling back also writes the position into the level record, so the record then holds the
    // place that was used.
    if (c.stored.sqrMagnitude() == 0 && c.ownIcon) {
      EXPECT_FLOAT_EQ(b.level->m_Level.m_IconSuccessPos.x, c.ownIconAt.x);
    }
    world().destroyImmediate(*b.root);
  }
}

// ---- start and end animations ---------------------------------------------------------

// Where the animations put the test skeleton's bone "b".
float boneX(engine::SkeletonAnimation* anim) { return anim->skeleton()->bones()[1].position.x; }

// Tells a missing component or state, "(none)", from a state that has nothing playing on track 0,
// "(empty)".
std::string currentName(engine::SkeletonAnimation* anim) {
  if (!anim || !anim->state()) return "(none)";
  engine::anim::TrackEntry* e = anim->state()->current(0).get();
  return e ? e->name() : "(empty)";
}

TEST_F(LevelControllerTest, StartLoopsBeforeAndEndPlaysCompleteThenAfter) {
  Built b = buildLevel({{0, 1}, {1, 0}});
  b.level->StartLevel();
  ASSERT_TRUE(b.level->m_SkeletonAnimBefore);
  ASSERT_TRUE(b.level->m_SkeletonAnimAfter) << "found under the hidden after picture";
  EXPECT_EQ(b.level->m_SkeletonAnimBefore->gameObject().transform().parent(), &b.before->transform());
  engine::anim::TrackEntry* before = b.level->m_SkeletonAnimBefore->state()->current(0).get();
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->name(), "before");
  EXPECT_TRUE(before->loop());
  // No frame has run since StartLevel, so the pose must have been applied within that call.
  EXPECT_FLOAT_EQ(boneX(b.level->m_SkeletonAnimBefore.get()), 1) << "posed at once";
  runFor(0.5);

  b.level->EndLevel();
  EXPECT_TRUE(b.after->activeSelf());
  EXPECT_FALSE(b.before->activeSelf());
  engine::SkeletonAnimation* after = b.level->m_SkeletonAnimAfter.get();
  engine::anim::TrackEntry* complete = after->state()->current(0).get();
  ASSERT_NE(complete, nullptr);
  EXPECT_EQ(complete->name(), "complete");
  EXPECT_FALSE(complete->loop());
  // Also read before any frame runs: the after picture has just become visible, and it must not
  // appear unposed.
  EXPECT_FLOAT_EQ(boneX(after), 2) << "no frame of the rest pose first";

  // The two waits bracket the switch at 0.5 s: at about 0.45 s "complete" is still current, at
  // about 0.55 s "after" has taken over.
  runFor(0.45);
  EXPECT_EQ(currentName(after), "complete");
  runFor(0.1);
  EXPECT_EQ(currentName(after), "after") << "0.5 s after complete began";
  EXPECT_TRUE(after->state()->current(0)->loop());
  EXPECT_EQ(warnings("Anim not found: before") + warnings("Anim not found: complete"), 0);
}

TEST_F(LevelControllerTest, MissingAnimationsAreSkippedWithAWarning) {
  // No "before", no "complete": the start animation is skipped, "after" loops at once.
  Built b = buildLevel({{0, 1}, {1, 0}}, "Test/pic_none", "Test/pic_after_only");
  b.level->StartLevel();
  EXPECT_EQ(warnings("Anim not found: before"), 1);
  // The animation component exists and has a state, but a missing name leaves its track untouched.
  EXPECT_EQ(currentName(b.level->m_SkeletonAnimBefore.get()), "(empty)");

  b.level->EndLevel();
  EXPECT_EQ(warnings("Anim not found: complete"), 1);
  engine::anim::TrackEntry* after = b.level->m_SkeletonAnimAfter->state()->current(0).get();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->name(), "after");
  EXPECT_TRUE(after->loop());
  // Nothing plays before "after" here, so it starts without a crossfade.
  EXPECT_FLOAT_EQ(after->mixDuration(), 0);

  // Pictures without any skeletal animation still play, silently.
  console().clear();
  Built bare = buildLevel({{0, 1}, {1, 0}}, "", "");
  int completions = 0;
  bare.level->OnLevelComplete = [&] { ++completions; };
  bare.level->StartLevel();
  bare.level->EndLevel();
  runFrames(2);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(bare.after->activeSelf());
  // Counted since the console was cleared, so the warnings of the first level do not matter. A
  // picture that has no skeletal animation is not reported as lacking one.
  EXPECT_EQ(warnings("Anim not found: before") + warnings("Anim not found: complete"), 0);
}

TEST_F(LevelControllerTest, TheEndCallRunsInALaterFrameAndTellsTheSessionOnce) {
  Built b = buildLevel({{0, 1}, {1, 0}});
  int completions = 0;
  b.level->OnLevelComplete = [&] { ++completions; };
  b.level->StartLevel();
  runFrames(1);
  ink::IconSuccessController* icon = b.level->m_IconSuccess.get();
  ASSERT_NE(icon, nullptr);
  // The device counter keeps running, so the check below compares against this starting value.
  const int vibrations = world().device().vibrationCount();

  b.level->EndLevel();
  EXPECT_EQ(completions, 0) << "not inside EndLevel";
  // The icon waits for the delayed call as well; EndLevel by itself leaves it hidden.
  EXPECT_FALSE(icon->gameObject().activeSelf());
  world().setTimeScale(0);  // real time: runs while the game time is frozen
  runFrames(1);
  // One frame is enough for the delayed call, which shows the icon, vibrates, plays the cue and
  // reports completion.
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(icon->gameObject().activeSelf());
  EXPECT_EQ(world().device().vibrationCount(), vibrations + 1);
  auto clip = world().resources().resolve("Audio/UI/true", {".wav"});
  ASSERT_TRUE(clip);
  EXPECT_EQ(engine().audio().playCount(*clip), 1) << "the select-true cue";
  world().setTimeScale(1);
  // A further second of frames, now with game time moving again, would reveal a repeated call.
  runFor(1);
  EXPECT_EQ(completions, 1);
}

TEST_F(LevelControllerTest, AnEndCallOfADestroyedLevelDoesNothing) {
  Built b = buildLevel({{0, 1}, {1, 0}});
  int completions = 0;
  b.level->OnLevelComplete = [&] { ++completions; };
  b.level->StartLevel();
  b.level->EndLevel();
  // The level dies between EndLevel and its delayed call. The call must notice this, since running
  // it would use a destroyed controller.
  world().destroyImmediate(*b.root);
  // The call normally arrives within one frame, so three leave room for a late one to show up.
  runFrames(3);
  EXPECT_EQ(completions, 0);
}

TEST_F(LevelControllerTest, HintsShowAndHideOnEveryPoint) {
  Built b = buildLevel({{0, 1}, {1, 0}, {-1, 0}});
  b.level->StartLevel();
  b.level->ShowHint();
  for (const auto& h : b.level->m_ListHintPoint) EXPECT_TRUE(h->m_SpriteRender->enabled());
  // Long enough for all three pulses to be running, as they start 0.15, 0.30 and 0.45 s after the
  // reveal. Hiding sooner would leave some calls waiting, and those would still start a pulse
  // afterwards.
  runFor(1);
  b.level->HideHint();
  for (const auto& h : b.level->m_ListHintPoint) {
    EXPECT_FALSE(h->m_SpriteRender->enabled());
    EXPECT_FALSE(engine().tweens().isTweening(h->PulseId()));
  }
}

// ---- authoring ------------------------------------------------------------------------

// Hint points placed by hand, in hierarchy order (a nested one included,
// an inactive one left out), become the stored positions; the icon is made
// when the level has none; the written level reads back the same and plays
// from what was stored.
TEST_F(LevelControllerTest, UpdateLevelDataStoresTheHandPlacedPoints) {
  Built b = buildLevel({});
  // Away from the origin, so the checks below can tell world positions from local ones and see
  // where a new icon is put.
  b.root->transform().setPosition({0.5f, -0.5f, 0});
  auto place = [&](const char* name, Vec2 at, engine::SceneObject& parent) -> engine::SceneObject& {
    engine::SceneObject& o = world().createObject(name);
    o.addComponent<HintPointController>();
    o.transform().setParent(&parent.transform());
    // Set after parenting, so `at` is the world position whatever offset the parent has.
    o.transform().setPosition(engine::Vec3(at, 0));
    return o;
  };
  // The names z, a, m are deliberately out of alphabetical order: numbering by name would start
  // with "a", while hierarchy order starts with "z".
  place("z", {-2, 1}, *b.hints);
  engine::SceneObject& group = world().createObject("Group");
  group.transform().setParent(&b.hints->transform());
  place("a", {2, 1}, group);
  // Sits between two active points, so leaving it out must also close the gap: "m" becomes number
  // 3, not 4.
  place("off", {9, 9}, *b.hints).setActive(false);
  place("m", {0, -2}, *b.hints);

  b.level->UpdateLevelData();
  const std::vector<Vec2> expected = {{-2, 1}, {2, 1}, {0, -2}};
  ASSERT_EQ(b.level->m_Level.m_ListHintPos.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_FLOAT_EQ(b.level->m_Level.m_ListHintPos[i].x, expected[i].x);
    EXPECT_FLOAT_EQ(b.level->m_Level.m_ListHintPos[i].y, expected[i].y);
    EXPECT_EQ(b.level->m_ListHintPoint[i]->gameObject().name(), "hint_point_" + std::to_string(i + 1));
    EXPECT_EQ(b.level->m_ListHintPoint[i]->m_HintNumber, static_cast<int>(i + 1));
  }
  // The top edge is 4 long and each slanted side spans 2 across and 3 down, which is the square
  // root of 13, so the loop is about 11.21.
  EXPECT_FLOAT_EQ(b.level->m_Length, 4 + std::sqrt(13.0f) * 2);
  ASSERT_TRUE(b.level->m_IconSuccess) << "made from the shared template";
  EXPECT_EQ(b.level->m_IconSuccess->transform().parent(), &b.root->transform());
  // A newly made icon stands at the root's place, and that world position is what gets stored.
  EXPECT_FLOAT_EQ(b.level->m_Level.m_IconSuccessPos.x, 0.5f);
  EXPECT_FLOAT_EQ(b.level->m_Level.m_IconSuccessPos.y, -0.5f);
  EXPECT_EQ(b.root->name(), "LV_7");

  const engine::Json doc = engine::ObjectTemplate::write({b.root}, world().registry());
  std::string error;
  auto tmpl = engine::ObjectTemplate::parse(doc, "Levels/LV_7", &error);
  ASSERT_NE(tmpl, nullptr) << error;
  // The original goes before the copy is made, so the copy has to work from the written data
  // alone.
  world().destroyImmediate(*b.root);
  engine::SceneObject* copy = world().instantiate(*tmpl);
  ASSERT_NE(copy, nullptr);
  // Writing the copy again and comparing whole documents catches any stored field or reference
  // that was lost or changed on the way.
  EXPECT_EQ(engine::ObjectTemplate::write({copy}, world().registry()), doc);

  auto* played = copy->getComponent<GameLevelController>();
  ASSERT_NE(played, nullptr);
  ASSERT_EQ(played->m_ListHintPoint.size(), 3u) << "the references read back";
  // From here the points come from the stored positions, not from the hand-placed objects that
  // were written along with them.
  played->StartLevel();
  runFrames(1);
  ASSERT_EQ(played->m_ListHintPoint.size(), 3u);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_FLOAT_EQ(played->m_ListHintPoint[i]->transform().position().x, expected[i].x);
    EXPECT_FLOAT_EQ(played->m_ListHintPoint[i]->transform().position().y, expected[i].y);
  }
  std::vector<HintPointController*> shown = played->m_HintPointsParent->getComponentsInChildren<HintPointController>();
  EXPECT_EQ(shown.size(), 3u) << "the hand-placed ones gave way (an inactive one stays, hidden)";
}

// ---- the success icon's pop and the level record ----------------------------------------

TEST_F(LevelControllerTest, TheSuccessIconPopsFromAQuarterToOneAndAHalfAndSettles) {
  engine::SceneObject* o = world().instantiate(*ink::ResourceManager::LoadIconSuccess());
  ASSERT_NE(o, nullptr);
  // Changed after creation, so m_FirstScale still holds the 1 noted then; it is set by hand below
  // to match.
  o->transform().setLocalScale({0.8f, 0.8f, 1});
  auto* icon = o->getComponent<ink::IconSuccessController>();
  ASSERT_NE(icon, nullptr);
  EXPECT_FLOAT_EQ(icon->m_FirstScale, 1) << "noted when created";
  EXPECT_TRUE(icon->m_SpriteRender);
  icon->m_FirstScale = 0.8f;
  icon->Hide();
  EXPECT_FALSE(o->activeSelf());

  icon->DoAnimShow();
  EXPECT_TRUE(o->activeSelf());
  // A quarter of the first scale: 0.8 * 0.25 = 0.2. The z axis gets the same value although its
  // scale was 1.
  EXPECT_FLOAT_EQ(o->transform().localScale().x, 0.2f);
  EXPECT_FLOAT_EQ(o->transform().localScale().z, 0.2f);
  float peak = 0;
  for (int i = 0; i < 30; ++i) {  // half a second
    runFrames(1);
    // The peak lies in the middle of the animation, so it has to be collected frame by frame; the
    // final scale alone would not show it.
    peak = std::max(peak, o->transform().localScale().x);
  }
  // One and a half times the first scale: 0.8 * 1.5 = 1.2.
  EXPECT_NEAR(peak, 1.2f, 1e-4);
  EXPECT_FLOAT_EQ(o->transform().localScale().x, 0.8f);
  EXPECT_FLOAT_EQ(o->transform().localScale().y, 0.8f);
}

TEST(LevelModelRecord, ClonesAndReadsWithDefaultsForMissingKeys) {
  LevelModel m;
  m.m_Level = 4;
  m.m_LevelIndex = 9;
  m.m_PathType = LevelModel::PathType::Close;
  m.m_ListHintPos = {{1, 2}, {3, 4}};
  m.m_IconSuccessPos = {0.5f, -1};
  std::unique_ptr<LevelModel> copy = m.Clone();
  ASSERT_NE(copy, nullptr);
  // Comparing the JSON forms covers all the fields the record writes, without needing an equality
  // operator.
  EXPECT_EQ(nlohmann::json(*copy), nlohmann::json(m));
  copy->m_ListHintPos.clear();
  EXPECT_EQ(m.m_ListHintPos.size(), 2u) << "the copy holds its own points";

  const nlohmann::json j = m;
  // The path type is written as a number, so reordering the enum would change the meaning of
  // levels already stored.
  EXPECT_EQ(j.at("m_PathType"), 1);
  EXPECT_EQ(j.at("m_ListHintPos"), nlohmann::json::parse("[[1, 2], [3, 4]]"));
  // Only two keys are given; the index, path type and icon position must come back as 0, Open and
  // (0, 0).
  LevelModel back = nlohmann::json::parse(R"({"m_Level": 3, "m_ListHintPos": [[0.5, 1]]})").get<LevelModel>();
  EXPECT_EQ(back.m_Level, 3);
  EXPECT_EQ(back.m_LevelIndex, 0);
  EXPECT_EQ(back.m_PathType, LevelModel::PathType::Open);
  ASSERT_EQ(back.m_ListHintPos.size(), 1u);
  EXPECT_FLOAT_EQ(back.m_ListHintPos[0].x, 0.5f);
  EXPECT_FLOAT_EQ(back.m_IconSuccessPos.x, 0);
}

}  // namespace
}  // namespace gameplay_test
