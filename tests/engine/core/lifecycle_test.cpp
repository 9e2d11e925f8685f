/*
 * Checks how objects and components live in a world that the test steps frame by frame. A test
 * builds objects in the fixture's world, changes them, and lets runFrames or runFor carry out what
 * is deferred: start, updates, queued destroys and scene swaps. Recorder components write their
 * callbacks into a log, so order is checked by comparing whole lists, while updates are only
 * counted. Many results depend on whether an assertion stands before or after the frame step.
 */
#include <gtest/gtest.h>

#include "engine/core/camera.h"
#include "engine/core/world.h"
#include "tests/engine/core/recorder.h"
#include "tests/support/world_fixture.h"

using namespace engine;
using test::Recorder;
using Strings = std::vector<std::string>;

class Lifecycle : public test::WorldFixture {};

TEST_F(Lifecycle, OrderOfCallsFromAddToDestroy) {
  auto log = std::make_shared<Strings>();
  auto& o = world().createObject("a");
  auto& r = o.addComponent<Recorder>();
  r.log = log;  // awake/enable ran inside addComponent, before the log was set
  log->clear();
  runFrames(1);
  // start is not part of addComponent: it comes with the first frame, and that same frame already
  // runs one update and one late update.
  EXPECT_EQ(*log, Strings({"r.start"}));
  EXPECT_EQ(r.updates, 1);
  EXPECT_EQ(r.lateUpdates, 1);
  runFrames(2);
  EXPECT_EQ(r.updates, 3);
  // Switching off and on adds one disable and one enable to the log but no second start.
  o.setActive(false);
  o.setActive(true);
  world().destroy(o);
  EXPECT_FALSE(o.destroyed()) << "destroy waits for the end of the frame";
  runFrames(1);
  EXPECT_EQ(*log, Strings({"r.start", "r.disable", "r.enable", "r.disable", "r.destroy"}));
}

TEST_F(Lifecycle, InactiveObjectWakesAtFirstActivation) {
  auto log = std::make_shared<Strings>();
  auto& parent = world().createObject("p");
  auto& child = world().createObject("c");
  child.transform().setParent(&parent.transform());
  // The parent goes inactive before the component is added, so awake is held back although the
  // child itself was not switched off. That also leaves time to set the log, which is why r.awake
  // shows up here.
  parent.setActive(false);
  auto& r = child.addComponent<Recorder>();
  r.log = log;
  runFrames(2);
  EXPECT_TRUE(log->empty());
  EXPECT_FALSE(child.activeInHierarchy());
  parent.setActive(true);
  runFrames(1);
  EXPECT_EQ(*log, Strings({"r.awake", "r.enable", "r.start"}));
}

TEST_F(Lifecycle, HandlesReadAsNoneAfterDestroy) {
  auto& o = world().createObject("a");
  auto& child = world().createObject("child");
  child.transform().setParent(&o.transform());
  Handle<SceneObject> ho(&o), hc(&child);
  Handle<Recorder> hr(&child.addComponent<Recorder>());
  // Only the parent is destroyed; the handles to the child and to the child's component must go
  // empty with it.
  world().destroy(o);
  runFrames(1);
  EXPECT_FALSE(ho);
  EXPECT_FALSE(hc);
  EXPECT_FALSE(hr);
  EXPECT_EQ(world().find("child"), nullptr);
}

TEST_F(Lifecycle, DestroyDuringUpdateIsSafeAndAddedComponentsStartNextFrame) {
  struct Killer : Component {
    Handle<SceneObject> victim;
    Handle<SceneObject> spawned;
    void update() override {
      // The handle reads as none once the victim is gone, so the second frame does not destroy it
      // again; the spawned handle likewise limits spawning to one object.
      if (SceneObject* v = victim.get()) world().destroyImmediate(*v);
      if (!spawned) {
        auto& s = world().createObject("spawned");
        s.addComponent<Recorder>();
        spawned = Handle<SceneObject>(&s);
      }
    }
  };
  auto& victim = world().createObject("victim");
  // This reference is dead after the first frame, so nothing below may read through it.
  auto& vr = victim.addComponent<Recorder>();
  (void)vr;
  auto& k = world().createObject("killer").addComponent<Killer>();
  k.victim = Handle<SceneObject>(&victim);
  runFrames(1);
  ASSERT_TRUE(k.spawned);
  auto* sr = k.spawned->getComponent<Recorder>();
  EXPECT_EQ(sr->updates, 0) << "a component added during the frame steps starts next frame";
  runFrames(1);
  EXPECT_EQ(sr->updates, 1);
}

TEST_F(Lifecycle, TransformWorldPositionAndReparenting) {
  auto& p = world().createObject("p");
  p.transform().setLocalPosition({2, 3, 0});
  p.transform().setLocalScale({2, 2, 1});
  p.transform().setLocalRotation(Quat::aroundZ(90));
  auto& c = world().createObject("c");
  // World offset from the parent is (0,2); turned back by 90 degrees it is (2,0), and divided by
  // the scale of 2 it is (1,0).
  c.transform().setPosition({2, 5, 0});
  c.transform().setParent(&p.transform(), true);
  EXPECT_NEAR(c.transform().position().x, 2, 1e-5f);
  EXPECT_NEAR(c.transform().position().y, 5, 1e-5f);
  EXPECT_NEAR(c.transform().localPosition().x, 1, 1e-5f);  // (0,2) world offset, rotated back and halved
  // Keeping the world pose also keeps the size: the local scale has to become 0.5, as 0.5 * 2 = 1.
  EXPECT_NEAR(c.transform().lossyScale().x, 1, 1e-5f);
  // With false the local values stay, so the local x of 1 is now the world x.
  c.transform().setParent(nullptr, false);
  EXPECT_NEAR(c.transform().position().x, 1, 1e-5f);
  // No cycles.
  p.transform().setParent(&c.transform());
  // c is already the parent of p, so this request would close a loop and must leave c a root.
  c.transform().setParent(&p.transform());
  EXPECT_EQ(c.transform().parent(), nullptr);
}

TEST_F(Lifecycle, FindingByNameTagAndType) {
  auto& cam = world().createObject("Main Camera");
  cam.setTag("MainCamera");
  cam.addComponent<Camera>();
  auto& a = world().createObject("a");
  auto& b = world().createObject("b");
  b.transform().setParent(&a.transform());
  auto& rb = b.addComponent<Recorder>();
  auto& hidden = world().createObject("hidden");
  auto& rh = hidden.addComponent<Recorder>();
  hidden.setActive(false);
  EXPECT_EQ(world().find("b"), &b);
  EXPECT_EQ(world().find("a/b"), &b);
  // Lookups by name skip inactive objects. The search by type does so too unless it is passed
  // true, which is how it reaches 2: the recorder on b and the hidden one.
  EXPECT_EQ(world().find("hidden"), nullptr);
  EXPECT_EQ(world().mainCamera(), cam.getComponent<Camera>());
  EXPECT_EQ(world().findObjectOfType<Recorder>(), &rb);
  EXPECT_EQ(world().findObjectsOfType<Recorder>(true).size(), 2u);
  EXPECT_EQ(a.getComponentInChildren<Recorder>(), &rb);
  (void)rh;
}

TEST_F(Lifecycle, SceneLoadReplacesSceneButKeepsSurvivors) {
  addResource("Scenes/Two.json", R"({"roots": [{"name": "fromTwo"}]})");
  auto& keep = world().createObject("keep");
  world().dontDestroyOnLoad(keep);
  world().createObject("gone");
  std::vector<std::string> loaded;
  world().addSceneLoadedListener([&](const std::string& n, LoadSceneMode) { loaded.push_back(n); });
  // True only means that the load was accepted; the swap itself waits for the next frame step.
  ASSERT_TRUE(world().loadScene("Two"));
  EXPECT_NE(world().find("gone"), nullptr) << "the load happens at the end of the frame";
  runFrames(1);
  EXPECT_EQ(world().find("gone"), nullptr);
  EXPECT_NE(world().find("keep"), nullptr);
  EXPECT_NE(world().find("fromTwo"), nullptr);
  EXPECT_EQ(loaded, Strings({"Two"}));
  EXPECT_EQ(world().activeSceneName(), "Two");
  EXPECT_FALSE(world().loadScene("Missing"));
}

TEST_F(Lifecycle, BackgroundSceneLoadReportsProgress) {
  addResource("Scenes/Two.json", R"({"roots": [{"name": "fromTwo"}]})");
  auto op = world().loadSceneAsync("Two");
  std::vector<float> progress;
  // The bound of 5 frames turns a load that never finishes into a failed check instead of an
  // endless loop.
  for (int i = 0; i < 5 && !op->isDone(); ++i) {
    progress.push_back(op->progress());
    runFrames(1);
  }
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_NE(world().find("fromTwo"), nullptr);
  // An unknown scene still yields an operation object, one that reports failure, so the caller can
  // query it without a null check.
  EXPECT_TRUE(world().loadSceneAsync("Nope")->failed());
}

TEST_F(Lifecycle, AppHooksAndFixedSteps) {
  auto log = std::make_shared<Strings>();
  auto& r = world().createObject("a").addComponent<Recorder>();
  r.log = log;
  log->clear();
  runFor(1.0);
  EXPECT_NEAR(r.fixedUpdates, 50, 1);  // 0.02 s steps
  // At time scale 0 a further second of running adds no fixed steps.
  world().setTimeScale(0);
  int before = r.fixedUpdates;
  runFor(1.0);
  EXPECT_EQ(r.fixedUpdates, before);
  world().notifyPause(true);
  world().notifyPause(false);
  EXPECT_EQ(*log, Strings({"r.start", "r.pause", "r.resume"}));
}
