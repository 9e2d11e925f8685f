/*
 * Follows pooled objects through their cycle: SpawnObject takes an idle child from a named
 * container or makes an instance, and ReturnObject puts it back, at once or after a delay. Idle
 * objects live under the persistent pool, while spawned ones are roots of the current scene and go
 * with it. A wake-up counter tells new instances from reused ones. The last test covers audio clip
 * loading with and without a device.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "tests/support/world_fixture.h"
#include "utils/audio_loading.h"
#include "utils/constants.h"
#include "utils/pooling.h"
#include "utils/prefab_pool.h"
#include "utils/utils_components.h"

using namespace ink;
using engine::Handle;
using engine::LogLevel;
using engine::Quat;
using engine::SceneObject;
using engine::Vec3;

namespace {

// Counts the wake-ups of the pooled template's instances.
struct Probe : engine::Component {
  // Shared by all instances and kept between tests in the same process, so SetUp resets it.
  static inline int awakes = 0;
  void awake() override { ++awakes; }
};

// The position and the 30-degree turn differ from the defaults, so a test can tell the template's
// placing from one the pool set. The name goes into the JSON unescaped and must not contain
// quotes.
std::string Template(const std::string& name) {
  return R"({"format": "inktrail.objects", "version": 1, "roots": [{"name": ")" + name +
         R"(", "transform": {"position": [5, 6, 0], "rotation": [0, 0, 30]}, "components": [{"type": "Probe"}]}]})";
}

class PoolingTest : public test::WorldFixture {
 protected:
  void SetUp() override {
    RegisterUtilsComponents(world().registry());
    // Must match the component type named in Template, or the instances could not get their
    // counter.
    world().registry().add<Probe>("Probe");
    Probe::awakes = 0;
    // The root name differs from the file name on purpose: a spawned object called "Fx" must have
    // been named after its pool.
    addResource("Prefabs/Fx.json", Template("FxTemplateRoot"));
    addResource("Prefabs/LevelDesign/hint.json", Template("hint"));
    addResource("Scenes/Next.json", R"({"format": "inktrail.objects", "version": 1, "roots": [{"name": "NextThing"}]})");
    runFrames(1);
  }

  Pooling& pool() { return *Pooling::Instance(); }
  // Looks only at the pool's direct children; null means that the name was neither spawned nor
  // registered yet.
  SceneObject* container(const std::string& name) {
    const engine::Transform& t = pool().gameObject().transform();
    for (size_t i = 0; i < t.childCount(); ++i) {
      if (t.child(i)->gameObject().name() == name) return &t.child(i)->gameObject();
    }
    return nullptr;
  }
  // In child order. Empty both when the container is missing and when it has no idle child, so
  // tests that care about the difference ask container() too.
  std::vector<SceneObject*> idle(const std::string& name) {
    std::vector<SceneObject*> out;
    if (SceneObject* c = container(name)) {
      for (engine::Transform* t : c->transform().children()) out.push_back(&t->gameObject());
    }
    return out;
  }
  // Being active is not enough: an object in use must also have left its container.
  static bool InUse(const SceneObject& o) { return o.activeSelf() && o.transform().parent() == nullptr; }
};

TEST_F(PoolingTest, FirstSpawnMakesTheContainerAndAnInstanceThatIsReusedAfterItsReturn) {
  SceneObject& poolObject = pool().gameObject();
  EXPECT_EQ(poolObject.name(), "Pooling");
  EXPECT_EQ(poolObject.scene(), engine::kPersistentScene);
  EXPECT_EQ(container("Fx"), nullptr);

  SceneObject* fx = pool().SpawnObject("Fx");
  ASSERT_NE(fx, nullptr);
  ASSERT_NE(container("Fx"), nullptr);
  EXPECT_TRUE(idle("Fx").empty());
  EXPECT_EQ(fx->name(), "Fx");
  EXPECT_TRUE(InUse(*fx));
  EXPECT_NE(fx->scene(), engine::kPersistentScene);
  EXPECT_EQ(Probe::awakes, 1);

  pool().ReturnObject("Fx", fx, 0);
  EXPECT_FALSE(fx->activeSelf());
  EXPECT_EQ(idle("Fx"), std::vector<SceneObject*>{fx});

  // Renaming must not matter: reuse goes by the container the object lies in, not by the object's
  // own name.
  fx->setName("renamed by its user");
  SceneObject* again = pool().SpawnObject("Fx");
  EXPECT_EQ(again, fx);
  EXPECT_TRUE(InUse(*fx));
  EXPECT_NE(fx->scene(), engine::kPersistentScene);  // back in the current scene
  EXPECT_EQ(Probe::awakes, 1);                        // reused, not instantiated
}

TEST_F(PoolingTest, IdleObjectsAreReusedFirstChildFirst) {
  SceneObject* a = pool().SpawnObject("Fx");
  SceneObject* b = pool().SpawnObject("Fx");
  ASSERT_NE(a, b);
  pool().ReturnObject("Fx", a, 0);
  pool().ReturnObject("Fx", b, 0);
  // a was returned first and is therefore the first child: the object idle longest goes out first.
  EXPECT_EQ(pool().SpawnObject("Fx"), a);
  EXPECT_EQ(pool().SpawnObject("Fx"), b);
  EXPECT_EQ(Probe::awakes, 2);
}

TEST_F(PoolingTest, AnObjectInUseGoesWithItsScene) {
  // Held by handle because the scene load destroys this one, and a raw pointer could not be asked
  // about it.
  Handle<SceneObject> fx(pool().SpawnObject("Fx"));
  SceneObject* idleOne = pool().SpawnObject("Fx");
  pool().ReturnObject("Fx", idleOne, 0);
  ASSERT_TRUE(world().loadScene("Next"));
  runFrames(1);
  EXPECT_FALSE(fx.alive());
  EXPECT_EQ(idle("Fx"), std::vector<SceneObject*>{idleOne});  // the pool and its idle objects stay

  SceneObject* next = pool().SpawnObject("Fx");  // taken out in the new scene: goes with that one
  ASSERT_EQ(next, idleOne);
  // It passed through the scene's anchor, an empty, active root of this scene.
  SceneObject* anchor = world().find("Pooling (scene anchor)");
  ASSERT_NE(anchor, nullptr);
  EXPECT_TRUE(anchor->activeSelf());
  EXPECT_EQ(anchor->transform().parent(), nullptr);
  EXPECT_EQ(anchor->transform().childCount(), 0u);
  EXPECT_NE(anchor->scene(), engine::kPersistentScene);
  Handle<SceneObject> nextHandle(next);
  ASSERT_TRUE(world().loadScene("Next"));
  runFrames(1);
  EXPECT_FALSE(nextHandle.alive());
}

TEST_F(PoolingTest, SpawnFormsSetActivityAndPlace) {
  // Handed out inactive but still detached from its container, so an inactive object is not
  // necessarily an idle one.
  SceneObject* hidden = pool().SpawnObject("Fx", false);
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(hidden->activeSelf());
  EXPECT_EQ(hidden->transform().parent(), nullptr);  // outside the pool
  EXPECT_TRUE(idle("Fx").empty());

  SceneObject* placed = pool().SpawnObject("Fx", true, Vec3{1, 2, 3});
  ASSERT_NE(placed, nullptr);
  EXPECT_TRUE(InUse(*placed));
  EXPECT_EQ(placed->transform().position(), (Vec3{1, 2, 3}));
  // The form with a position ignores the template's 30-degree turn for a new instance.
  EXPECT_EQ(placed->transform().rotation(), Quat::identity());  // new: the identity rotation

  placed->transform().setEulerAngles({0, 0, 45});
  const Quat turned = placed->transform().rotation();
  pool().ReturnObject("Fx", placed, 0);
  SceneObject* reused = pool().SpawnObject("Fx", true, Vec3{-4, 0, 0});
  ASSERT_EQ(reused, placed);
  EXPECT_EQ(reused->transform().position(), (Vec3{-4, 0, 0}));
  EXPECT_EQ(reused->transform().rotation(), turned);  // reused: keeps its rotation

  // Both earlier objects are still out, so this has to be a new instance, made by the form that
  // takes no position.
  SceneObject* plain = pool().SpawnObject("Fx");
  EXPECT_EQ(plain->transform().position(), (Vec3{5, 6, 0}));  // where the template puts it
}

TEST_F(PoolingTest, DelayedReturnCountsRealTimeEvenWhileTheGameIsFrozen) {
  SceneObject* fx = pool().SpawnObject("Fx");
  world().setTimeScale(0);
  // With the time scale at 0 a wait in game time would never end. The object is still out after
  // 1.4 seconds and back after 1.6, on either side of the 1.5 asked for.
  pool().ReturnObject("Fx", fx, 1.5f);
  runFor(1.4);
  EXPECT_TRUE(InUse(*fx));
  runFor(0.2);
  EXPECT_FALSE(fx->activeSelf());
  EXPECT_EQ(idle("Fx"), std::vector<SceneObject*>{fx});
}

TEST_F(PoolingTest, DelayedReturnSurvivesASceneLoad) {
  SceneObject* fx = pool().SpawnObject("Fx");
  fx->transform().setParent(&pool().gameObject().transform());  // its user keeps it alive across the load
  pool().ReturnObject("Fx", fx, 0.5f);
  // The wait must not belong to the scene being unloaded, or the return would be lost with it.
  ASSERT_TRUE(world().loadScene("Next"));
  runFor(1);
  EXPECT_EQ(idle("Fx"), std::vector<SceneObject*>{fx});
}

TEST_F(PoolingTest, DelayedReturnOfADestroyedObjectDoesNothing) {
  Handle<SceneObject> fx(pool().SpawnObject("Fx"));
  pool().ReturnObject("Fx", fx, 1.0f);
  // Destroyed while the return is pending, so the pool must check that the object is alive when
  // the second is up.
  world().destroy(*fx);
  runFor(1.5);
  EXPECT_FALSE(fx.alive());
  EXPECT_TRUE(idle("Fx").empty());
  pool().ReturnObject("Fx", Handle<SceneObject>(), 0);  // none: nothing either
  EXPECT_TRUE(idle("Fx").empty());
}

TEST_F(PoolingTest, StaleDelayedReturnLeavesAnObjectThatWasSpawnedAgain) {
  SceneObject* fx = pool().SpawnObject("Fx");
  pool().ReturnObject("Fx", fx, 1.0f);
  // Overtakes the pending return. That one falls due at 1.0 seconds, when the object already
  // belongs to a new user, and must then be ignored.
  pool().ReturnObject("Fx", fx, 0);
  ASSERT_EQ(pool().SpawnObject("Fx"), fx);  // in use by someone else now
  runFor(1.5);
  EXPECT_TRUE(InUse(*fx));

  // Only returns from before the respawn are stale; one made after it counts as usual.
  pool().ReturnObject("Fx", fx, 0.5f);  // its new user's return still works
  runFor(1);
  EXPECT_EQ(idle("Fx"), std::vector<SceneObject*>{fx});
}

TEST_F(PoolingTest, ReturningAnIdleObjectAgainKeepsItIdle) {
  SceneObject* fx = pool().SpawnObject("Fx");
  pool().ReturnObject("Fx", fx, 0.2f);
  pool().ReturnObject("Fx", fx, 0);
  pool().ReturnObject("Fx", fx, 0);
  runFor(0.5);
  EXPECT_FALSE(fx->activeSelf());
  // Three returns, one of them late, must leave a single idle entry and not hand the object out
  // again.
  EXPECT_EQ(idle("Fx"), std::vector<SceneObject*>{fx});
}

TEST_F(PoolingTest, NameWithoutATemplateSpawnsNothing) {
  EXPECT_EQ(pool().SpawnObject("Missing"), nullptr);
  EXPECT_EQ(pool().SpawnObject("Missing", true, Vec3{}), nullptr);
  // The container is made even though no template was found, so its presence does not prove that a
  // pool can spawn.
  EXPECT_NE(container("Missing"), nullptr);
  EXPECT_TRUE(console().contains(LogLevel::Error, "Pooling: no asset template for pool 'Missing' at 'Prefabs/Missing'"));
}

TEST_F(PoolingTest, PoolIsTheWorldsPrefabRegistryUntilItGoes) {
  Pooling* p = Pooling::Instance();
  // Cast to the interface first, because a base pointer can differ in address from the pointer to
  // the whole object.
  EXPECT_EQ(world().service<PrefabPoolRegistry>(), static_cast<PrefabPoolRegistry*>(p));

  SceneObject& other = world().createObject("Another pool");
  other.addComponent<Pooling>();
  Handle<SceneObject> otherHandle(&other);
  runFrames(1);
  EXPECT_FALSE(otherHandle.alive());
  EXPECT_EQ(Pooling::Instance(), p);
  // The duplicate's destruction must not clear the service, which still belongs to the first pool.
  EXPECT_EQ(world().service<PrefabPoolRegistry>(), static_cast<PrefabPoolRegistry*>(p));

  Handle<Pooling> old(p);
  world().destroyImmediate(p->gameObject());
  EXPECT_FALSE(old.alive());
  // The pool withdraws itself when it goes, so that the world is not left with a dangling service
  // pointer.
  EXPECT_EQ(world().service<PrefabPoolRegistry>(), nullptr);
  Pooling* fresh = Pooling::Instance();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(world().service<PrefabPoolRegistry>(), static_cast<PrefabPoolRegistry*>(fresh));
}

TEST_F(PoolingTest, PreallocationMakesSleepingInstancesOncePerTemplate) {
  // Called for its side effect: creating the pool is what registers the service looked up next.
  pool();
  PrefabPoolRegistry* registry = world().service<PrefabPoolRegistry>();
  ASSERT_NE(registry, nullptr);
  auto hint = world().resources().loadTemplate("Prefabs/LevelDesign/hint");
  ASSERT_TRUE(hint);
  const std::string name = "LevelDesign/hint";
  EXPECT_EQ(Pooling::PoolNameOf(*hint), name);

  registry->RegisterPool(hint, 3);
  registry->RegisterPool(hint, 3);
  // Only the first registration of a template makes instances: neither the repeat nor the larger
  // count adds to the 3.
  registry->RegisterPool(hint, 10);
  const auto made = idle(name);
  ASSERT_EQ(made.size(), 3u);
  for (SceneObject* o : made) {
    EXPECT_EQ(o->name(), name);
    EXPECT_FALSE(o->activeSelf());
  }
  // The instances sleep because they are switched off themselves, not because their container is
  // inactive.
  EXPECT_TRUE(container(name)->activeSelf());
  EXPECT_EQ(Probe::awakes, 0);  // asleep until first spawned

  SceneObject* first = pool().SpawnObject(name);
  EXPECT_EQ(first, made[0]);
  EXPECT_TRUE(InUse(*first));
  EXPECT_EQ(Probe::awakes, 1);

  pool().SpawnObject(name);
  pool().SpawnObject(name);
  EXPECT_TRUE(idle(name).empty());
  SceneObject* extra = pool().SpawnObject(name);  // empty now: a new instance of the registered template
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(extra->name(), name);
  // Three preallocated instances woke on their first spawn and the extra one makes four.
  EXPECT_EQ(Probe::awakes, 4);
}

TEST_F(PoolingTest, PreallocationOfAnInMemoryTemplateUsesItsRootName) {
  std::string error;
  auto tmpl = engine::ObjectTemplate::parse(nlohmann::json::parse(Template("Spark")), "", &error);
  ASSERT_TRUE(tmpl) << error;
  pool().RegisterPool(tmpl, 2);
  EXPECT_EQ(idle("Spark").size(), 2u);
  pool().SpawnObject("Spark");
  pool().SpawnObject("Spark");
  SceneObject* third = pool().SpawnObject("Spark");  // no "Prefabs/Spark": the registered template serves
  ASSERT_NE(third, nullptr);
  // A null template must be accepted and change nothing; the count of 3 comes from the three
  // spawns above.
  pool().RegisterPool(nullptr, 4);
  EXPECT_EQ(Probe::awakes, 3);
}

// The audio clip loader the sound player shares with the level loaders.
class AudioLoadingTest : public test::WorldFixture {};

TEST_F(AudioLoadingTest, ClipComesFromTheDeviceOrTheMissingOneIsLogged) {
  ScopedTestMode on(true);
  // Without a device service the loader returns null and logs the same error as for a clip that is
  // not there.
  EXPECT_EQ(LoadAudioClip("click", "Sound/click"), nullptr);  // no audio device yet
  EXPECT_TRUE(console().contains(LogLevel::Error, "Audio missing - click - Path: Sound/click"));
  console().clear();

  engine::AudioDevice device(engine::AudioBackend::Silent);
  world().setService<engine::AudioDevice>(&device);
  addResource("Sound/click.wav", test::silentWav(800));
  auto clip = LoadAudioClip("click", "Sound/click");
  ASSERT_TRUE(clip);
  // The second request gives the same clip object, not another load of the file.
  EXPECT_EQ(LoadAudioClip("click", "Sound/click"), clip);
  EXPECT_TRUE(console().lines().empty());

  EXPECT_EQ(LoadAudioClip("pop", "Sound/pop"), nullptr);
  const auto lines = console().lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LogLevel::Error);
  EXPECT_EQ(lines[0].text, "Audio missing - pop - Path: Sound/pop");
  // The device is a local of this test, so the world must let go of its pointer before the device
  // is destroyed.
  world().setService<engine::AudioDevice>(nullptr);
}

}  // namespace
