#pragma once
// The World: every scene object, the loaded scenes, frame time, input,
// timed routines and the device. One World runs at a time; while it lives,
// World::current() answers it (the single-instance managers of the game
// find their instances through it).
//
// One frame (step()):
//   1. read the clock once; update Time
//   2. input: apply the raw events queued since the last frame; hooks "after input"
//   3. run the actions other threads queued for the main thread
//   4. physics steps (fixed 0.02 s of game time, as many as are due, at most 8)
//   5. start() of components that have not started, then update()
//   6. frame hooks "after update" (tweens, animation, audio)
//   7. timed routines
//   8. lateUpdate()
//   9. frame hooks "render"
//  10. end-of-frame routines
//  11. deferred destroys
//  12. a pending scene load replaces the loaded scenes
// Lists are never changed while they are walked: components enabled during a
// walk join the next walk; ones disabled are skipped and swept afterwards.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/handle.h"
#include "engine/base/main_thread_queue.h"
#include "engine/core/device.h"
#include "engine/core/input.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace engine {

class Resources;
class ObjectTemplate;
class ComponentRegistry;
class Camera;

enum class LoadSceneMode { Single, Additive };

// A background scene load: progress 0..1 and a done flag, polled per frame.
class SceneLoadOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool failed() const { return failed_; }
  const std::string& sceneName() const { return name_; }

 private:
  friend class World;
  std::string name_;
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
  int stage_ = 0;
};

struct WorldConfig {
  std::filesystem::path dataFolder;
  std::filesystem::path resourcesFolder;
  std::unique_ptr<FrameClock> clock;  // default: a real clock
};

class World {
 public:
  explicit World(WorldConfig config);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The running World, or nullptr.
  static World* current();

  // ---- frame ----
  void step();
  const Time& time() const { return time_; }
  void setTimeScale(double scale) { time_.timeScale = scale < 0 ? 0 : scale; }
  FrameClock& clock() { return *clock_; }

  struct FrameHooks {
    std::vector<std::function<void()>> afterInput;  // the UI claims touches here
    std::vector<std::function<void()>> afterUpdate;
    std::vector<std::function<void()>> render;
  };
  FrameHooks& hooks() { return hooks_; }

  Input& input() { return input_; }
  Device& device() { return device_; }
  Resources& resources() { return *resources_; }
  ComponentRegistry& registry() { return *registry_; }
  RoutineScheduler& routines() { return *scheduler_; }
  // Services owned outside the World (by the Engine) and reachable from
  // components: audio, tweens, textures. Non-owning; whoever sets one keeps
  // it alive for the World's whole life or clears it.
  template <class T>
  T* service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }
  template <class T>
  void setService(T* service) {
    if (service) services_[std::type_index(typeid(T))] = service;
    else services_.erase(std::type_index(typeid(T)));
  }

  // The queue other threads post main-thread work to.
  const std::shared_ptr<MainThreadQueue>& mainThreadQueue() const { return mainQueue_; }

  // ---- objects ----
  // A new empty, active root object in the current scene.
  SceneObject& createObject(std::string name = "GameObject");
  // Destroys at the end of the frame (after `delay` seconds of game time when positive).
  void destroy(SceneObject& object, double delay = 0);
  void destroy(Component& component);
  void destroyImmediate(SceneObject& object);
  void destroyImmediate(Component& component);
  // Moves a root object (the root of `object`) into the persistent scene.
  void dontDestroyOnLoad(SceneObject& object);

  // Instantiates an asset template; nullptr (logged) when it fails.
  SceneObject* instantiate(const ObjectTemplate& tmpl, Transform* parent = nullptr);
  SceneObject* instantiate(const ObjectTemplate& tmpl, Vec3 position, Quat rotation, Transform* parent = nullptr);
  SceneObject* instantiate(std::string_view resourcePath, Transform* parent = nullptr);
  // Copies a live object tree (serialised fields only).
  SceneObject* clone(const SceneObject& original, Transform* parent = nullptr);

  // ---- finding ----
  // Active objects, in hierarchy order (persistent scene last).
  SceneObject* find(std::string_view name) const;
  SceneObject* findWithTag(std::string_view tag) const;
  std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const {
    T* found = nullptr;
    forEachObject(includeInactive, [&](SceneObject& o) {
      if (T* t = o.getComponent<T>(); t && (includeInactive || t->enabled())) found = t;
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    forEachObject(includeInactive, [&](SceneObject& o) {
      for (T* t : o.getComponents<T>()) {
        if (includeInactive || t->enabled()) out.push_back(t);
      }
      return true;
    });
    return out;
  }
  // Root objects of the loaded scenes, in order (persistent scene last).
  std::vector<SceneObject*> rootObjects() const;
  size_t objectCount() const { return objects_.size(); }
  Camera* mainCamera() const;

  // ---- scenes ----
  // Loads "Scenes/<name>" at the end of this frame, replacing all loaded
  // scenes (Single) or adding to them. Answers false when no such scene.
  bool loadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<SceneLoadOperation> loadSceneAsync(const std::string& name,
                                                     LoadSceneMode mode = LoadSceneMode::Single);
  const std::string& activeSceneName() const { return activeSceneName_; }
  using SceneLoadedListener = std::function<void(const std::string& name, LoadSceneMode mode)>;
  // Listeners are called after a scene was loaded and its objects woke.
  int addSceneLoadedListener(SceneLoadedListener listener);
  void removeSceneLoadedListener(int token);

  // ---- app hooks ----
  void notifyPause(bool paused);
  void notifyFocus(bool focused);
  void notifyQuit();

  // ---- used by SceneObject / Component ----
  void onActivationChanged(SceneObject& object);
  void onComponentAttached(Component& c);
  void onComponentEnabledChanged(Component& c);
  void registerDestroyed(Component& c);
  void setParent(SceneObject& child, SceneObject* parent, bool worldPositionStays);

  template <class F>
  void forEachObject(bool includeInactive, F&& visit) const {
    for (SceneObject* root : rootObjects()) {
      if (!root->walk(includeInactive, [&](const SceneObject& o) { return visit(const_cast<SceneObject&>(o)); }))
        return;
    }
  }

 private:
  struct PendingDestroy {
    Handle<SceneObject> object;
    Handle<Component> component;
    double at = 0;  // game time
  };
  struct PendingLoad {
    std::string name;
    LoadSceneMode mode = LoadSceneMode::Single;
    std::shared_ptr<SceneLoadOperation> op;
  };

  void enableComponent(Component& c);
  void disableComponent(Component& c);
  void addToUpdates(Component& c);
  void removeFromUpdates(Component& c);
  void compactUpdates();
  template <class F>
  void walkUpdates(F&& f);
  void destroyTree(SceneObject& object);
  void removeObject(SceneObject& object);
  void runDeferredDestroys();
  void applyPendingLoads();
  bool performLoad(const std::string& name, LoadSceneMode mode);
  void attachRoot(SceneObject& o);
  void detachRoot(SceneObject& o);
  void wake(Component& c);
  void sweepComponents();
  struct Pose {
    Vec3 position;
    Quat rotation;
  };
  // Builds the objects of a document's roots (serialization.cpp); lifecycle
  // calls run once the whole tree exists.
  std::vector<SceneObject*> build(const ObjectTemplate& doc, Transform* parent, int sceneId, const Pose* pose);
  SceneObject& newObject(std::string name, int sceneId);

  WorldConfig config_;
  std::unique_ptr<FrameClock> clock_;
  Time time_;
  double accumulator_ = 0;
  double lastClock_ = 0;
  bool firstFrame_ = true;
  Input input_;
  Device device_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<ComponentRegistry> registry_;
  std::unique_ptr<RoutineScheduler> scheduler_;
  std::shared_ptr<MainThreadQueue> mainQueue_;
  FrameHooks hooks_;
  std::unordered_map<std::type_index, void*> services_;

  std::vector<std::unique_ptr<SceneObject>> objects_;
  // Non-owning, in order of becoming roots. A root that gets a parent leaves
  // a null hole (so detaching is O(1)); holes are squeezed out once they
  // are half of the list.
  std::vector<SceneObject*> roots_;
  size_t rootHoles_ = 0;
  std::vector<Component*> updates_;  // non-owning: enabled components, walk order
  std::vector<Component*> updatesAdded_;
  bool walking_ = false;
  size_t updateHoles_ = 0;
  int constructing_ = 0;  // > 0 while a document is being built: no lifecycle calls yet
  std::vector<Handle<SceneObject>> componentGarbage_;  // objects with destroyed components to drop

  std::vector<PendingDestroy> pendingDestroys_;
  std::vector<PendingLoad> pendingLoads_;
  int currentScene_ = 0;
  int nextScene_ = 1;
  std::string activeSceneName_;
  std::vector<std::pair<int, SceneLoadedListener>> sceneListeners_;
  int nextListener_ = 1;
  World* previous_ = nullptr;
  mutable Handle<Camera> mainCamera_;
};

}  // namespace engine

namespace engine {
template <class T>
Future<T> Component::startTask(Task<T> task, std::string name) {
  RoutineScheduler::Options o;
  o.name = std::move(name);
  return task.startOn(world().routines(), handle<Component>(), std::move(o));
}
}  // namespace engine
