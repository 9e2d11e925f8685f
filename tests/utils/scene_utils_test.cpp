/*
 * Runs the scene helpers of MyUtils and the SingletonObject base against a live world. Most
 * removal tests hinge on one piece of state, whether a frame has run: before the first runFrames a
 * destroy takes effect inside the call, afterwards the object is only marked and the next frame
 * removes it. Objects that may die are therefore watched through a Handle, which can still be
 * asked after the object is gone. The second fixture serves the tests that need skeleton data or
 * tweens that really play over time.
 */
#include <gtest/gtest.h>

#include "engine/base/console.h"
#include "engine/components/skeleton_animation.h"
#include "engine/ui/skeleton_graphic.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/world_fixture.h"
#include "utils/my_utils.h"
#include "utils/singleton_object.h"

using namespace ink;
using engine::Handle;
using engine::SceneObject;
using engine::Vec3;

namespace {

struct Marker : engine::Component {};

class SceneUtilsTest : public test::WorldFixture {
 protected:
  SceneObject& child(SceneObject& parent, const std::string& name) {
    SceneObject& o = world().createObject(name);
    o.transform().setParent(&parent.transform(), false);
    return o;
  }
};

// Two objects are called Target, one below A and one directly below root. A was added first, so a
// depth-first walk meets the nested one before its namesake; a breadth-first walk would return
// laterTarget and fail here.
TEST_F(SceneUtilsTest, ChildByNameDepthFirstIncludingInactive) {
  SceneObject& root = world().createObject("Root");
  SceneObject& a = child(root, "A");
  SceneObject& target = child(a, "Target");
  SceneObject& laterTarget = child(root, "Target");
  SceneObject& hidden = child(root, "Hidden");
  SceneObject& deep = child(hidden, "Deep");
  hidden.setActive(false);
  (void)laterTarget;

  EXPECT_EQ(MyUtils::getChildGameObject(&root, "Root"), &root);  // its own name counts
  EXPECT_EQ(MyUtils::getChildGameObject(&root, "Target"), &target);
  EXPECT_EQ(MyUtils::getChildGameObject(&root, "Deep"), &deep);
  // Deep lies under Hidden, a sibling of A, so a search started at A must not climb to the parent
  // or move sideways.
  EXPECT_EQ(MyUtils::getChildGameObject(&a, "Deep"), nullptr);
  EXPECT_EQ(MyUtils::getChildGameObject(&root, "Nobody"), nullptr);
  EXPECT_EQ(MyUtils::getChildGameObject(nullptr, "Root"), nullptr);
}

TEST_F(SceneUtilsTest, ForceDestroyAtOnceBeforeTheGameRuns) {
  SceneObject& o = world().createObject("Tool");
  // Taken before the destroy, because o is a dangling reference once ForceDestroy returns and only
  // the handle may still be asked.
  Handle<SceneObject> h(&o);
  MyUtils::ForceDestroy(&o);  // no frame has run: at once
  EXPECT_FALSE(h.alive());
  MyUtils::ForceDestroy(nullptr);
}

TEST_F(SceneUtilsTest, ForceDestroyAtTheEndOfTheFrameWhileRunning) {
  // Running one frame switches the world to deferred destruction. Without it the object would die
  // inside ForceDestroy, and the later read of o.destroyPending() would touch a dead object.
  runFrames(1);
  SceneObject& o = world().createObject("Thing");
  Handle<SceneObject> h(&o);
  MyUtils::ForceDestroy(&o);
  EXPECT_TRUE(h.alive());
  EXPECT_TRUE(o.destroyPending());
  runFrames(1);
  EXPECT_FALSE(h.alive());
}

TEST_F(SceneUtilsTest, RemoveAllChildrenKeepsTheParentAndInactiveOnes) {
  runFrames(1);
  SceneObject& parent = world().createObject("HintPoints");
  // Declarators in one declaration are initialised from left to right, so a is already set when *a
  // serves as the parent of aa. The same holds for off and offChild on the next line.
  Handle<SceneObject> a(&child(parent, "a")), aa(&child(*a, "aa")), b(&child(parent, "b"));
  Handle<SceneObject> off(&child(parent, "off")), offChild(&child(*off, "offChild"));
  // Only off is switched off; offChild keeps its own active flag. That both survive shows that an
  // inactive child shields its whole branch from the removal.
  off->setActive(false);
  MyUtils::RemoveAllChildrenObject(&parent);
  runFrames(1);
  EXPECT_FALSE(a.alive());
  EXPECT_FALSE(aa.alive());
  EXPECT_FALSE(b.alive());
  EXPECT_TRUE(off.alive());
  EXPECT_TRUE(offChild.alive());
  // Of the three direct children a, b and off, only off is left.
  EXPECT_EQ(parent.transform().childCount(), 1u);
  MyUtils::RemoveAllChildrenObject(nullptr);
}

TEST_F(SceneUtilsTest, RemoveAllChildrenAtOnceTakesSubtreesSafely) {
  // Before the first frame destroys are immediate: a child goes with its
  // descendants, which must not be visited again.
  SceneObject& parent = world().createObject("P");
  Handle<SceneObject> a(&child(parent, "a")), aa(&child(*a, "aa")), aaa(&child(*aa, "aaa"));
  MyUtils::RemoveAllChildrenObject(&parent);
  EXPECT_FALSE(a.alive());
  EXPECT_FALSE(aaa.alive());
  // No frame is needed for the count to reach 0, unlike in the deferred test before this one.
  EXPECT_EQ(parent.transform().childCount(), 0u);
}

TEST_F(SceneUtilsTest, RemoveChildrenCarryingAType) {
  runFrames(1);
  SceneObject& parent = world().createObject("Level");
  // The parent carries the type as well, to show that removal with a parent looks only below that
  // object and spares the object itself.
  parent.addComponent<Marker>();
  Handle<SceneObject> p1(&child(parent, "hint_1")), p2(&child(parent, "hint_2")), plain(&child(parent, "icon"));
  // Sits below plain, which has no Marker. The search has to pass through objects that don't
  // match, and must remove nested without taking plain along.
  Handle<SceneObject> nested(&child(*plain, "hint_3"));
  p1->addComponent<Marker>();
  p2->addComponent<Marker>();
  nested->addComponent<Marker>();
  SceneObject& elsewhere = world().createObject("hint_elsewhere");
  elsewhere.addComponent<Marker>();
  Handle<SceneObject> other(&elsewhere);

  MyUtils::RemoveAllChildrenObject<Marker>(&parent);
  runFrames(1);
  EXPECT_FALSE(p1.alive());
  EXPECT_FALSE(p2.alive());
  EXPECT_FALSE(nested.alive());
  EXPECT_TRUE(plain.alive());
  EXPECT_TRUE(other.alive());
  EXPECT_FALSE(parent.destroyed());

  // No parent: every carrier in the loaded scenes.
  Handle<SceneObject> level(&parent);
  // Level and hint_elsewhere both carry a Marker, so both go this time. The reference parent must
  // not be used after the next frame; the handle level answers for it.
  MyUtils::RemoveAllChildrenObject<Marker>();
  runFrames(1);
  EXPECT_FALSE(other.alive());
  EXPECT_FALSE(level.alive());
}

TEST_F(SceneUtilsTest, NoticeBadgeIsADirectChild) {
  SceneObject& button = world().createObject("btnHint");
  SceneObject& badge = child(button, "icon_notice");
  // The inner call returns the panel, so this icon_notice is a grandchild of the button. It must
  // keep its state, which shows that the badge lookup doesn't descend the way getChildGameObject
  // does.
  SceneObject& inner = child(child(button, "panel"), "icon_notice");
  MyUtils::ShowNoticeOnObject(&button, false);
  EXPECT_FALSE(badge.activeSelf());
  EXPECT_TRUE(inner.activeSelf());
  MyUtils::ShowNoticeOnObject(&button, true);
  EXPECT_TRUE(badge.activeSelf());
  MyUtils::ShowNoticeOnObject(nullptr, true);
  MyUtils::ShowNoticeOnObject(&inner, true);  // no badge below: nothing happens
}

TEST_F(SceneUtilsTest, VibratesTheDevice) {
  // The count is compared with its earlier value, so the test doesn't depend on the device
  // starting at zero.
  const int before = world().device().vibrationCount();
  engine::ConsoleCapture capture;
  MyUtils::DeviceVibrate();
  EXPECT_EQ(world().device().vibrationCount(), before + 1);
  // A debug line, never an info line on standard error.
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].level, engine::LogLevel::Debug);
  EXPECT_EQ(capture.lines()[0].text, "Device: vibrate");
}

TEST_F(SceneUtilsTest, ScaleAnimationsWithoutTweensEndAtOnce) {
  SceneObject& o = world().createObject("popup");
  o.setActive(false);
  // With no tweens playing, the wait of 0.5 is skipped: the object is switched on and gets its
  // final scale of 2 within the call, and the returned handle is already dead.
  EXPECT_FALSE(MyUtils::AnimShowByScale(&o, 0.5f, 2.0f).alive());
  EXPECT_TRUE(o.activeSelf());
  EXPECT_EQ(o.transform().localScale(), (Vec3{2, 2, 2}));
  MyUtils::AnimHideByScale(&o);
  EXPECT_EQ(o.transform().localScale(), (Vec3{0, 0, 0}));
  // Hiding only shrinks the object to zero; a caller that wants it inactive has to switch it off
  // itself.
  EXPECT_TRUE(o.activeSelf());
}

// ------------------------------------------------------------- singletons

class Counter : public SingletonObject<Counter> {
 public:
  // Counts only wake-ups that got past the isInstance() check, so a rejected duplicate stays at 0.
  int woke = 0;

 protected:
  // The base step must come first, since it settles which object is the instance. It can't stop an
  // override from carrying on, so each derived awake has to return by itself when isInstance() is
  // false; otherwise a duplicate would do its setup while already marked for destruction.
  void awake() override {
    SingletonObject::awake();
    if (!isInstance()) return;
    ++woke;
  }
};

TEST_F(SceneUtilsTest, SingletonMadeOnFirstUseSurvivesAndRejectsDuplicates) {
  Counter* c = Counter::getInstance("GameTime");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->gameObject().name(), "GameTime");
  EXPECT_EQ(c->gameObject().scene(), engine::kPersistentScene);
  EXPECT_EQ(c->woke, 1);
  // The name matters only when the object is created. Later calls return the existing instance
  // whatever name they pass.
  EXPECT_EQ(Counter::getInstance("Other"), c);

  SceneObject& dup = world().createObject("Duplicate");
  Counter& second = dup.addComponent<Counter>();
  // Read before the next frame runs, because second goes away together with its object.
  EXPECT_EQ(second.woke, 0);  // the derived step stopped
  EXPECT_TRUE(dup.destroyPending());
  runFrames(1);
  EXPECT_EQ(world().find("Duplicate"), nullptr);
  EXPECT_EQ(Counter::instance.get(), c);

  // Destroying the instance has to release the static pointer too, or the next getInstance would
  // hand out a dead object. The replacement is a new Counter, so its woke starts over and reaches
  // 1.
  world().destroy(c->gameObject());
  runFrames(1);
  Counter* again = Counter::getInstance("GameTime");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->woke, 1);
  EXPECT_EQ(Counter::instance.get(), again);
}

// ------------------------------------------- animations on a whole engine

class SceneUtilsEngineTest : public test::EngineFixture {};

TEST_F(SceneUtilsEngineTest, CheckExistAnimWarnsAboutMissingOnes) {
  SceneObject& o = world().createObject("flag");
  auto& anim = o.addComponent<engine::SkeletonAnimation>();
  anim.skeletonPath = "Anim/flag";
  ASSERT_TRUE(anim.load());
  SceneObject& ui = world().createObject("flagUi");
  auto& graphic = ui.addComponent<engine::SkeletonGraphic>();
  ASSERT_TRUE(graphic.load("Anim/flag"));

  // Drops anything written while loading, so that the empty check below concerns CheckExistAnim
  // alone.
  console().clear();
  EXPECT_TRUE(MyUtils::CheckExistAnim(&anim, "before"));
  EXPECT_TRUE(MyUtils::CheckExistAnim(&anim, "complete"));
  EXPECT_TRUE(MyUtils::CheckExistAnim(&graphic, "after"));
  EXPECT_TRUE(console().lines().empty());
  EXPECT_FALSE(MyUtils::CheckExistAnim(&anim, "idle"));
  // Names match by exact case: before exists, Before doesn't.
  EXPECT_FALSE(MyUtils::CheckExistAnim(&graphic, "Before"));
  // The cast gives the null pointer a component type, which a bare nullptr lacks. A null component
  // also counts as a missing animation and writes the third line.
  EXPECT_FALSE(MyUtils::CheckExistAnim(static_cast<engine::SkeletonAnimation*>(nullptr), "before"));
  auto lines = console().lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "Anim not found: idle");
  EXPECT_EQ(lines[0].level, engine::LogLevel::Warning);
  EXPECT_EQ(lines[1].text, "Anim not found: Before");
}

TEST_F(SceneUtilsEngineTest, ShowByScalePlaysNothingWhileTimeIsFrozen) {
  runFrames(1);
  SceneObject& o = world().createObject("popup");
  o.setActive(false);
  // Time stops before the tween is made. The call itself still activates the object and sets its
  // scale to zero, but two seconds of frames then change nothing and the tween stays alive,
  // waiting.
  world().setTimeScale(0);
  engine::TweenHandle tween = MyUtils::AnimShowByScale(&o, 0.1f, 2.0f);
  EXPECT_TRUE(o.activeSelf());
  EXPECT_EQ(o.transform().localScale(), (Vec3{0, 0, 0}));
  runFor(2.0);
  EXPECT_EQ(o.transform().localScale(), (Vec3{0, 0, 0}));
  EXPECT_TRUE(tween.alive());

  world().setTimeScale(1);
  runFor(0.1 + 0.2);  // the wait and the overshoot
  // The peak is 1.2 times the requested scale: 2.0 * 1.2 = 2.4. The tolerance absorbs the frame on
  // which the run happens to stop.
  EXPECT_NEAR(o.transform().localScale().x, 2.4f, 0.1f);
  runFor(0.2);
  EXPECT_EQ(o.transform().localScale(), (Vec3{2, 2, 2}));
  EXPECT_FALSE(tween.alive());
}

TEST_F(SceneUtilsEngineTest, HideByScaleOvershootsThenStaysActiveAtZero) {
  runFrames(1);
  SceneObject& o = world().createObject("popup");
  o.transform().setLocalScale({1.5f, 1.5f, 1.5f});
  MyUtils::AnimHideByScale(&o, 0.2f);
  runFor(0.2 + 0.1);
  // The overshoot follows the scale the object had at the start: 1.5 * 1.2 = 1.8.
  EXPECT_NEAR(o.transform().localScale().x, 1.8f, 0.1f);
  runFor(0.3);
  EXPECT_EQ(o.transform().localScale(), (Vec3{0, 0, 0}));
  EXPECT_TRUE(o.activeSelf());
}

TEST_F(SceneUtilsEngineTest, ScaleSequenceEndsWithItsObject) {
  runFrames(1);
  SceneObject& o = world().createObject("popup");
  engine::TweenHandle tween = MyUtils::AnimShowByScale(&o);
  runFrames(3);
  world().destroy(o);
  // Gives the sequence time to go on after its object is gone. It must end with the object, as a
  // later step would otherwise write to a destroyed transform.
  runFrames(30);
  EXPECT_FALSE(tween.alive());
}

}  // namespace
