/*
 * Runs components through awake, enable, update, disable and destroy, and drives the frame that
 * calls them. Changes made from inside callbacks are mostly queued (pending updates, destroys,
 * loads, component garbage) and settled at fixed points of step(), so the walks in progress keep
 * valid indices. Code that must run callbacks over a set of objects first copies it into handles
 * or marks the nodes destroyed, since a callback may alter the tree. SceneObjects are owned by
 * objects_; roots_, updates_ and the sibling lists only point at them or their components and must
 * be unlinked before anything is freed.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/base/console.h"
#include "engine/core/camera.h"
#include "engine/core/resources.h"
#include "engine/core/serialization.h"

namespace engine {

namespace {

// updateSlot_ has three states: an index of 0 or more into updates_, -1 for not listed, and this
// value for waiting in updatesAdded_ until the walk ends.
constexpr int kPendingSlot = -2;
World* g_current = nullptr;  // the running World (one at a time)

// Runs one callback and turns any exception into a console error, so a failing component neither
// ends the frame nor skips the callbacks after it. It also lets walkUpdates restore walking_
// without a scope guard.
template <class F>
void guarded(const Component& c, const char* step, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    console::error(std::string(step) + " of " + std::string(c.typeName().empty() ? "component" : c.typeName()) +
                   " on '" + c.gameObject().name() + "' failed: " + e.what());
  } catch (...) {
    console::error(std::string(step) + " on '" + c.gameObject().name() + "' failed");
  }
}

// Collects in pre-order, parent before children. onActivationChanged needs that order to read a
// parent's fresh flag, and destroyImmediate reverses it to free children first.
void collectSubtree(SceneObject& root, std::vector<SceneObject*>& out) {
  out.push_back(&root);
  for (size_t i = 0; i < root.transform().childCount(); ++i) collectSubtree(root.transform().child(i)->gameObject(), out);
}

}  // namespace

World* World::current() { return g_current; }

World::World(WorldConfig config)
    : config_(std::move(config)),
      clock_(config_.clock ? std::move(config_.clock) : std::make_unique<RealClock>()),
      device_(config_.dataFolder),
      resources_(std::make_unique<Resources>(config_.resourcesFolder)),
      registry_(std::make_unique<ComponentRegistry>()),
      scheduler_(std::make_unique<RoutineScheduler>(time_)),
      mainQueue_(std::make_shared<MainThreadQueue>()) {
  // Remembers the World that was current, so that the destructor can make it current again.
  previous_ = g_current;
  g_current = this;
  registry_->add<Camera>("Camera")
      .field("orthographicSize", &Camera::orthographicSize)
      .field("backgroundColor", &Camera::backgroundColor)
      .field("depth", &Camera::depth);
}

// Roots are copied to handles first because destroyImmediate edits roots_ through detachRoot and
// may compact it. A root that some callback already destroyed then resolves to null and is passed
// over.
World::~World() {
  // Tear everything down while the World is still whole.
  std::vector<Handle<SceneObject>> roots;
  for (SceneObject* r : roots_) {
    if (r) roots.emplace_back(r);
  }
  for (auto& h : roots) {
    if (SceneObject* o = h.get()) destroyImmediate(*o);
  }
  scheduler_->stopAll();
  objects_.clear();
  // Leaves the current World alone if another one has taken over in the meantime.
  if (g_current == this) g_current = previous_;
}

// ---- lifecycle -------------------------------------------------------------

void World::wake(Component& c) {
  // Safe to call repeatedly: awake runs once per component, and later calls only enable it.
  // awoken_ is set before the callback, so a nested wake or a change of the enabled flag inside
  // awake sees the component as awoken.
  if (c.destroyed_) return;
  if (!c.awoken_) {
    c.awoken_ = true;
    guarded(c, "awake", [&] { c.awake(); });
  }
  // Tested after awake because that callback may have disabled or destroyed the component, or
  // deactivated its object.
  if (c.enabled_ && !c.destroyed_ && c.gameObject().activeInHierarchy()) enableComponent(c);
}

void World::enableComponent(Component& c) {
  // callbacksEnabled_ pairs each onEnable with one onDisable. If awake already caused the
  // enabling, the call at the end of wake stops here.
  if (c.callbacksEnabled_ || c.destroyed_) return;
  c.callbacksEnabled_ = true;
  // Listed before the callback runs, so that an onEnable which disables the component again finds
  // a slot to remove.
  addToUpdates(c);
  guarded(c, "onEnable", [&] { c.onEnable(); });
}

void World::disableComponent(Component& c) {
  if (!c.callbacksEnabled_) return;
  c.callbacksEnabled_ = false;
  removeFromUpdates(c);
  guarded(c, "onDisable", [&] { c.onDisable(); });
}

void World::onComponentAttached(Component& c) {
  SceneObject& o = c.gameObject();
  // A component added during its object's teardown is marked destroyed at once: it gets no
  // callbacks, and the loops in destroyImmediate skip it.
  if (o.destroyed_) {
    c.destroyed_ = true;
    return;
  }
  if (constructing_ > 0) return;
  // On an inactive object nothing happens yet; onActivationChanged wakes the component when the
  // object becomes active.
  if (o.activeInHierarchy()) wake(c);
}

void World::onComponentEnabledChanged(Component& c) {
  if (c.enabled_) {
    // A component that has not awoken is left to wake, which checks enabled_ itself, so onEnable
    // cannot come before awake.
    if (c.awoken_ && c.gameObject().activeInHierarchy()) enableComponent(c);
  } else {
    disableComponent(c);
  }
}

void World::onActivationChanged(SceneObject& root) {
  if (constructing_ > 0) {
    // Inside a build the flags settle when the build wakes the tree.
    return;
  }
  std::vector<SceneObject*> raw;
  collectSubtree(root, raw);
  // The callbacks below may destroy any of these nodes, so they are held by handle and looked up
  // again at each turn.
  std::vector<Handle<SceneObject>> nodes(raw.begin(), raw.end());
  std::unordered_set<uint64_t> stopped;
  for (auto& h : nodes) {
    SceneObject* o = h.get();
    if (!o || o->destroyed_) continue;
    SceneObject* parent = o->transform_.parent_;
    // Parents come first in the list, so the parent's flag is already up to date. With an inactive
    // parent, a child whose activeSelf_ is true still gets false.
    bool now = o->activeSelf_ && (!parent || parent->activeInHierarchy_);
    // An unchanged node gets no callbacks. This also covers nodes that a nested activation change
    // has already settled.
    if (now == o->activeInHierarchy_) continue;
    o->activeInHierarchy_ = now;
    std::vector<Handle<Component>> comps;
    for (auto& c : o->components_) comps.emplace_back(c.get());
    for (auto& hc : comps) {
      Component* c = hc.get();
      if (!c || c->destroyed_) continue;
      // The flag is read again for each component, because the previous callback may have switched
      // the object back.
      if (!o->activeInHierarchy_) {
        disableComponent(*c);
        stopped.insert(c->instanceId());
      } else if (o->activeInHierarchy_) {
        wake(*c);
      }
    }
  }
  // Routines are stopped in one go after the walk, by the instance ids of the components whose
  // objects went inactive. Disabling a component alone does not come through here.
  scheduler_->stopOnDeactivate(stopped);
}

// ---- the update list ----------------------------------------------------------

void World::addToUpdates(Component& c) {
  if (c.updateSlot_ != -1) return;
  // Appending during a walk would let the newcomer run halfway through a phase and could
  // reallocate the vector, so it waits for compactUpdates.
  if (walking_) {
    c.updateSlot_ = kPendingSlot;
    updatesAdded_.push_back(&c);
  } else {
    c.updateSlot_ = static_cast<int>(updates_.size());
    updates_.push_back(&c);
  }
}

void World::removeFromUpdates(Component& c) {
  if (c.updateSlot_ == kPendingSlot) {
    updatesAdded_.erase(std::remove(updatesAdded_.begin(), updatesAdded_.end(), &c), updatesAdded_.end());
  } else if (c.updateSlot_ >= 0) {
    // A null hole keeps the other slots in place, so a walk in progress neither skips nor repeats
    // a component.
    updates_[static_cast<size_t>(c.updateSlot_)] = nullptr;
    ++updateHoles_;
  }
  c.updateSlot_ = -1;
}

void World::compactUpdates() {
  // Compacts once a quarter of the list is holes: of 100 entries, 24 holes stay and the 25th
  // triggers it. Order is kept, and each survivor's updateSlot_ is rewritten to match its new
  // index.
  if (updateHoles_ > 0 && updateHoles_ * 4 >= updates_.size()) {
    size_t w = 0;
    for (size_t r = 0; r < updates_.size(); ++r) {
      if (Component* c = updates_[r]) {
        c->updateSlot_ = static_cast<int>(w);
        updates_[w++] = c;
      }
    }
    updates_.resize(w);
    updateHoles_ = 0;
  }
  // Newcomers are appended after the squeeze, so their slots are final and they run after the
  // components already listed.
  for (Component* c : updatesAdded_) {
    c->updateSlot_ = static_cast<int>(updates_.size());
    updates_.push_back(c);
  }
  updatesAdded_.clear();
}

template <class F>
void World::walkUpdates(F&& f) {
  // Walks may nest. Only the outermost one finds walking_ false again at the end and compacts; an
  // inner one doing so would shift entries under the outer index.
  bool outer = walking_;
  walking_ = true;
  for (size_t i = 0; i < updates_.size(); ++i) {
    if (Component* c = updates_[i]) f(*c);
  }
  walking_ = outer;
  if (!walking_) compactUpdates();
}

// ---- the frame -------------------------------------------------------------------

void World::step() {
  // Callbacks must see this World as the current one. The former one is put back at the end of the
  // frame.
  World* outer = g_current;
  g_current = this;
  const double now = clock_->now();
  // The first frame has no earlier reading and counts as zero; a clock that runs backwards also
  // gives zero rather than a negative step.
  const double raw = firstFrame_ ? 0.0 : std::max(0.0, now - lastClock_);
  firstFrame_ = false;
  lastClock_ = now;
  ++time_.frameCount;
  time_.realtimeSinceStartup = now;
  // A long stall is cut to maximumDeltaTime, and unscaledTime adds up the cut value, so it can
  // fall behind realtimeSinceStartup.
  const double unscaled = std::min(raw, time_.maximumDeltaTime);
  time_.unscaledDeltaTime = unscaled;
  time_.unscaledTime += unscaled;
  // With timeScale 0, deltaTime is zero and game time stands still: no new fixed steps fall due
  // and delayed destroys wait, while the unscaled figures go on.
  time_.deltaTime = unscaled * time_.timeScale;
  time_.time += time_.deltaTime;
  // The first two frames take deltaTime directly, so the zero of the first frame does not drag the
  // average down. Later, 0.020 followed by a frame of 0.030 gives 0.016 + 0.006 = 0.022.
  time_.smoothDeltaTime = time_.frameCount <= 2 ? time_.deltaTime : time_.smoothDeltaTime * 0.8 + time_.deltaTime * 0.2;

  input_.beginFrame();
  // By index: a hook may add hooks (the UI's event system appears on demand).
  for (size_t i = 0; i < hooks_.afterInput.size(); ++i) hooks_.afterInput[i]();
  mainQueue_->drain();

  accumulator_ += time_.deltaTime;
  int steps = 0;
  // With a fixed step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over. The small
  // tolerance keeps a sum that rounding left just short of a full step from being put off a frame.
  while (accumulator_ + 1e-9 >= time_.fixedDeltaTime && steps < 8) {
    accumulator_ -= time_.fixedDeltaTime;
    ++steps;
    time_.inFixedStep = true;
    walkUpdates([](Component& c) {
      // Fixed steps come before start() in the frame, so a new component gets its first
      // fixedUpdate no earlier than the frame after its start.
      if (c.started_) guarded(c, "fixedUpdate", [&] { c.fixedUpdate(); });
    });
    time_.inFixedStep = false;
  }
  if (steps == 8) accumulator_ = 0;  // too far behind: drop the rest

  // A component enabled during this walk joins the list when it ends, still unstarted. The update
  // and lateUpdate walks skip it, and it starts in the next frame.
  walkUpdates([](Component& c) {
    if (!c.started_) {
      c.started_ = true;
      guarded(c, "start", [&] { c.start(); });
    }
  });
  walkUpdates([](Component& c) {
    if (c.started_ && c.callbacksEnabled_) guarded(c, "update", [&] { c.update(); });
  });
  for (size_t i = 0; i < hooks_.afterUpdate.size(); ++i) hooks_.afterUpdate[i]();
  scheduler_->runRoutinePhase();
  walkUpdates([](Component& c) {
    if (c.started_ && c.callbacksEnabled_) guarded(c, "lateUpdate", [&] { c.lateUpdate(); });
  });
  for (size_t i = 0; i < hooks_.render.size(); ++i) hooks_.render[i]();
  scheduler_->runEndOfFramePhase();
  runDeferredDestroys();
  applyPendingLoads();
  // Freed last, when the walks, destroys and loads of this frame have finished with the component
  // pointers.
  sweepComponents();
  clock_->frameDone();
  g_current = outer ? outer : this;
}

// ---- objects ---------------------------------------------------------------------

SceneObject& World::newObject(std::string name, int sceneId) {
  auto o = std::make_unique<SceneObject>(*this, std::move(name));
  // The reference stays valid after the move into objects_, and when that vector grows, because
  // the object itself lives on the heap.
  SceneObject& ref = *o;
  ref.index_ = objects_.size();
  ref.scene_ = sceneId;
  objects_.push_back(std::move(o));
  attachRoot(ref);
  return ref;
}

SceneObject& World::createObject(std::string name) { return newObject(std::move(name), currentScene_); }

void World::attachRoot(SceneObject& o) {
  // SIZE_MAX in rootSlot_ means not a root, which makes attaching and detaching harmless to
  // repeat.
  if (o.rootSlot_ != SIZE_MAX) return;
  o.rootSlot_ = roots_.size();
  roots_.push_back(&o);
}

void World::detachRoot(SceneObject& o) {
  if (o.rootSlot_ == SIZE_MAX) return;
  roots_[o.rootSlot_] = nullptr;
  o.rootSlot_ = SIZE_MAX;
  ++rootHoles_;
  // Ten slots with five holes are left alone (10 < 11); the sixth hole compacts them. A list of
  // one slot is emptied at once (2 < 2 fails).
  if (rootHoles_ * 2 < roots_.size() + 1) return;
  size_t w = 0;
  for (SceneObject* r : roots_) {
    if (!r) continue;
    r->rootSlot_ = w;
    roots_[w++] = r;
  }
  roots_.resize(w);
  rootHoles_ = 0;
}

// Returns a copy, so callers may create, destroy or move roots while going through it. The two
// passes put the persistent objects last.
std::vector<SceneObject*> World::rootObjects() const {
  std::vector<SceneObject*> out;
  out.reserve(roots_.size());
  for (SceneObject* r : roots_) {
    if (r && !r->destroyed_ && r->scene_ != kPersistentScene) out.push_back(r);
  }
  for (SceneObject* r : roots_) {
    if (r && !r->destroyed_ && r->scene_ == kPersistentScene) out.push_back(r);
  }
  return out;
}

void World::setParent(SceneObject& child, SceneObject* parent, bool worldPositionStays) {
  if (child.destroyed_ || (parent && parent->destroyed_)) return;
  // Setting the same parent again changes nothing, not even the sibling order.
  if (child.transform_.parent_ == parent) return;
  if (parent && parent->transform().isChildOf(child.transform())) {
    console::warning("cannot put '" + child.name() + "' under its own descendant '" + parent->name() + "'");
    return;
  }
  // World figures are read while the old parent chain is still linked; after relinking they would
  // come out relative to the new one.
  const Vec3 wp = child.transform_.position();
  const Quat wr = child.transform_.rotation();
  const Vec3 ws = child.transform_.lossyScale();
  if (SceneObject* old = child.transform_.parent_) {
    auto& sib = old->transform_.children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &child), sib.end());
  } else {
    detachRoot(child);
  }
  child.transform_.parent_ = parent;
  if (parent) {
    parent->transform_.children_.push_back(&child);
    // The whole subtree takes the parent's scene, so a Single load treats it as one. An object
    // that becomes a root keeps the scene it had.
    if (child.scene_ != parent->scene_) {
      std::vector<SceneObject*> sub;
      collectSubtree(child, sub);
      for (SceneObject* s : sub) s->scene_ = parent->scene_;
    }
  } else {
    attachRoot(child);
  }
  if (worldPositionStays) {
    child.transform_.setPosition(wp);
    child.transform_.setRotation(wr);
    Vec3 ps = parent ? parent->transform_.lossyScale() : Vec3::one();
    // The local scale is the old world scale over the new parent's: 6 under a parent of 2 becomes
    // 3. On an axis where the parent is near zero the world value is kept, which avoids dividing
    // by zero.
    auto div = [](float a, float b) { return std::abs(b) < 1e-12f ? a : a / b; };
    child.transform_.localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  // Comes last because it runs callbacks, which should find the links, scene and placement
  // settled.
  onActivationChanged(child);
}

void World::dontDestroyOnLoad(SceneObject& object) {
  SceneObject& root = object.transform().root().gameObject();
  if (&root != &object) console::warning("dontDestroyOnLoad applies to root objects; moving '" + root.name() + "'");
  std::vector<SceneObject*> sub;
  collectSubtree(root, sub);
  // performLoad spares roots by this scene id. Descendants get it too, so that the tree carries
  // one id throughout.
  for (SceneObject* s : sub) s->scene_ = kPersistentScene;
}

void World::destroy(SceneObject& object, double delay) {
  if (object.destroyed_) return;
  // Only an undelayed request sets destroyPending_, so an object with a delayed destroy can still
  // be destroyed sooner. The leftover entry then holds a dead handle and does nothing.
  if (delay <= 0) {
    if (object.destroyPending_) return;
    object.destroyPending_ = true;
  }
  // Delay counts in game time: asked at 10 with a delay of 2, the object goes at the end of the
  // first frame whose time reaches 12.
  pendingDestroys_.push_back({Handle<SceneObject>(&object), {}, time_.time + std::max(0.0, delay)});
}

void World::destroy(Component& component) {
  if (component.destroyed_ || component.destroyPending_) return;
  component.destroyPending_ = true;
  pendingDestroys_.push_back({{}, Handle<Component>(&component), time_.time});
}

void World::destroyImmediate(SceneObject& root) {
  if (root.destroyed_) return;
  std::vector<SceneObject*> nodes;
  collectSubtree(root, nodes);
  for (SceneObject* o : nodes) o->destroyed_ = true;  // no re-parenting or second destroy from here on
  // Every onDisable in the tree runs before the first onDestroy, while all nodes are still linked
  // and allocated. The loops go by index and read the size anew because a callback may add
  // components.
  for (SceneObject* o : nodes) {
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (!c->destroyed_) disableComponent(*c);
    }
  }
  for (SceneObject* o : nodes) {
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->destroyed_) continue;
      c->destroyed_ = true;
      // A component that never awoke gets no onDestroy.
      if (c->awoken_) guarded(*c, "onDestroy", [&] { c->onDestroy(); });
    }
  }
  if (SceneObject* p = root.transform_.parent_) {
    auto& sib = p->transform_.children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &root), sib.end());
    root.transform_.parent_ = nullptr;
  } else {
    detachRoot(root);
  }
  // Handles are cut for the whole tree before anything is freed, so none can lead to a node that
  // is already gone.
  for (SceneObject* o : nodes) {
    for (auto& c : o->components_) c->invalidateHandles();
    o->invalidateHandles();
  }
  if (mainCamera_.empty() == false && !mainCamera_) mainCamera_.reset();
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) removeObject(**it);
}

void World::removeObject(SceneObject& object) {
  const size_t idx = object.index_;
  // Fills the gap with the last object, so removal takes constant time but objects_ keeps no
  // order. The dying object is held aside until the list and index_ are consistent, since its
  // destructor runs at the reset below.
  std::unique_ptr<SceneObject> dead = std::move(objects_[idx]);
  if (idx + 1 != objects_.size()) {
    objects_[idx] = std::move(objects_.back());
    objects_[idx]->index_ = idx;
  }
  objects_.pop_back();
  dead.reset();
}

void World::destroyImmediate(Component& c) {
  if (c.destroyed_) return;
  disableComponent(c);
  c.destroyed_ = true;
  if (c.awoken_) guarded(c, "onDestroy", [&] { c.onDestroy(); });
  c.invalidateHandles();
  // The component stays allocated until sweepComponents, because this may be running inside one of
  // its own callbacks or a loop over its object's components.
  componentGarbage_.emplace_back(&c.gameObject());
}

void World::sweepComponents() {
  if (componentGarbage_.empty()) return;
  // An object may be listed several times; the first pass drops all its destroyed components and
  // the later ones find nothing.
  auto garbage = std::move(componentGarbage_);
  componentGarbage_.clear();
  for (auto& h : garbage) {
    SceneObject* o = h.get();
    if (!o) continue;
    auto& cs = o->components_;
    cs.erase(std::remove_if(cs.begin(), cs.end(), [](const std::unique_ptr<Component>& c) { return c->destroyed_; }),
             cs.end());
  }
}

void World::registerDestroyed(Component& c) { componentGarbage_.emplace_back(&c.gameObject()); }

void World::runDeferredDestroys() {
  if (pendingDestroys_.empty()) return;
  // Taken out of the member first: a destroy requested by an onDestroy below lands in the fresh
  // list and is handled at the end of the next frame.
  auto list = std::move(pendingDestroys_);
  pendingDestroys_.clear();
  for (auto& p : list) {
    if (p.at > time_.time + 1e-12) {
      pendingDestroys_.push_back(std::move(p));
      continue;
    }
    if (SceneObject* o = p.object.get()) destroyImmediate(*o);
    if (Component* c = p.component.get()) destroyImmediate(*c);
  }
}

// ---- templates ------------------------------------------------------------------

SceneObject* World::instantiate(const ObjectTemplate& tmpl, Transform* parent) {
  // New objects join the parent's scene, or the current one without a parent. If the template has
  // several roots, all are built but only the first is returned.
  auto roots = build(tmpl, parent, parent ? parent->gameObject().scene() : currentScene_, nullptr);
  return roots.empty() ? nullptr : roots.front();
}

SceneObject* World::instantiate(const ObjectTemplate& tmpl, Vec3 position, Quat rotation, Transform* parent) {
  Pose pose{position, rotation};
  auto roots = build(tmpl, parent, parent ? parent->gameObject().scene() : currentScene_, &pose);
  return roots.empty() ? nullptr : roots.front();
}

SceneObject* World::instantiate(std::string_view resourcePath, Transform* parent) {
  auto t = resources_->loadTemplate(resourcePath);
  if (!t) return nullptr;
  return instantiate(*t, parent);
}

SceneObject* World::clone(const SceneObject& original, Transform* parent) {
  // Copies by writing the original to a document and building from that, so state that is not
  // serialised is lost. Without a parent the copy lands in the current scene, even when the
  // original is persistent.
  Json doc = ObjectTemplate::write({&original}, *registry_);
  std::string error;
  auto t = ObjectTemplate::parse(doc, "(clone of " + original.name() + ")", &error);
  if (!t) {
    console::error("clone of '" + original.name() + "' failed: " + error);
    return nullptr;
  }
  Pose pose{original.transform().position(), original.transform().rotation()};
  auto roots = build(*t, parent, parent ? parent->gameObject().scene() : currentScene_, &pose);
  return roots.empty() ? nullptr : roots.front();
}

// ---- finding ---------------------------------------------------------------------

SceneObject* World::find(std::string_view name) const {
  // A name with a slash is a path from a root: "A/B/C" looks for active roots named "A" and
  // searches each for "B/C", going on to the next root of that name when one lacks it.
  if (name.find('/') != std::string_view::npos) {
    std::string_view first = name.substr(0, name.find('/'));
    std::string_view rest = name.substr(name.find('/') + 1);
    for (SceneObject* r : rootObjects()) {
      if (r->activeInHierarchy() && r->name() == first) {
        if (Transform* t = r->transform().find(rest); t && t->gameObject().activeInHierarchy()) return &t->gameObject();
      }
    }
    return nullptr;
  }
  SceneObject* found = nullptr;
  forEachObject(false, [&](SceneObject& o) {
    if (o.name() == name) found = &o;
    // Returning false ends the walk, so the first match in hierarchy order wins.
    return found == nullptr;
  });
  return found;
}

SceneObject* World::findWithTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  forEachObject(false, [&](SceneObject& o) {
    if (o.tag() == tag) found = &o;
    return found == nullptr;
  });
  return found;
}

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  forEachObject(false, [&](SceneObject& o) {
    if (o.tag() == tag) out.push_back(&o);
    return true;
  });
  return out;
}

Camera* World::mainCamera() const {
  // The cached camera is checked on each call, since it may have been destroyed, disabled or given
  // another tag. Otherwise the first enabled camera on an active tagged object is taken; depth
  // plays no part.
  if (Camera* c = mainCamera_.get(); c && c->isActiveAndEnabled() && c->gameObject().compareTag("MainCamera")) return c;
  mainCamera_.reset();
  for (SceneObject* o : findAllWithTag("MainCamera")) {
    if (Camera* c = o->getComponent<Camera>(); c && c->enabled()) {
      mainCamera_ = Handle<Camera>(c);
      return c;
    }
  }
  return nullptr;
}

// ---- scenes ------------------------------------------------------------------------

bool World::loadScene(const std::string& name, LoadSceneMode mode) {
  // The scene is looked up now so that the caller learns of a missing one at once; the objects
  // change only at the end of the frame.
  if (!resources_->loadScene(name)) {
    console::error("Scene '" + name + "' couldn't be loaded: it is not in the resources (Scenes/" + name + ")");
    return false;
  }
  pendingLoads_.push_back({name, mode, nullptr});
  return true;
}

std::shared_ptr<SceneLoadOperation> World::loadSceneAsync(const std::string& name, LoadSceneMode mode) {
  auto op = std::make_shared<SceneLoadOperation>();
  op->name_ = name;
  if (!resources_->loadScene(name)) {
    console::error("Scene '" + name + "' couldn't be loaded: it is not in the resources (Scenes/" + name + ")");
    op->failed_ = true;
    op->done_ = true;
    return op;
  }
  pendingLoads_.push_back({name, mode, op});
  return op;
}

void World::applyPendingLoads() {
  if (pendingLoads_.empty()) return;
  // Loads requested by awake or by a listener during this loop go to the fresh list and wait for
  // the next frame.
  auto loads = std::move(pendingLoads_);
  pendingLoads_.clear();
  for (auto& l : loads) {
    // An asynchronous load passes here twice, so a plain load queued after it in the same frame is
    // performed first.
    if (l.op && l.op->stage_ == 0) {
      // The document is parsed and cached; the objects are built next frame.
      l.op->stage_ = 1;
      l.op->progress_ = 0.5f;
      pendingLoads_.push_back(std::move(l));
      continue;
    }
    bool ok = performLoad(l.name, l.mode);
    if (l.op) {
      l.op->progress_ = 1;
      l.op->done_ = true;
      l.op->failed_ = !ok;
    }
  }
}

bool World::performLoad(const std::string& name, LoadSceneMode mode) {
  // Fetched before anything is torn down, so a failed load leaves the present scenes as they are.
  auto doc = resources_->loadScene(name);
  if (!doc) return false;
  if (mode == LoadSceneMode::Single) {
    std::vector<Handle<SceneObject>> doomed;
    for (SceneObject* r : roots_) {
      if (r && r->scene_ != kPersistentScene) doomed.emplace_back(r);
    }
    for (auto& h : doomed) {
      if (SceneObject* o = h.get()) destroyImmediate(*o);
    }
    // Pending destroys of the old scene are moot now.
    currentScene_ = nextScene_++;
    // Only a Single load changes the active name and the scene id. An additive one builds into the
    // current id, so the next Single load removes both together.
    activeSceneName_ = name;
  }
  build(*doc, nullptr, currentScene_, nullptr);
  // A copy, so listeners may add or remove listeners. One removed during the calls is still called
  // this time.
  auto listeners = sceneListeners_;
  for (auto& [token, l] : listeners) {
    try {
      l(name, mode);
    } catch (const std::exception& e) {
      console::error(std::string("scene-loaded listener failed: ") + e.what());
    }
  }
  return true;
}

int World::addSceneLoadedListener(SceneLoadedListener listener) {
  sceneListeners_.emplace_back(nextListener_, std::move(listener));
  // The token returned is the number just stored with the listener; numbers are not reused, so an
  // old token cannot remove a later listener.
  return nextListener_++;
}

void World::removeSceneLoadedListener(int token) {
  sceneListeners_.erase(std::remove_if(sceneListeners_.begin(), sceneListeners_.end(),
                                       [token](const auto& p) { return p.first == token; }),
                        sceneListeners_.end());
}

// ---- app hooks ----------------------------------------------------------------------

void World::notifyPause(bool paused) {
  // Reaches components in the update list, that is, enabled ones on active objects, including
  // those whose start() has not run yet.
  walkUpdates([paused](Component& c) { guarded(c, "onApplicationPause", [&] { c.onApplicationPause(paused); }); });
}

void World::notifyFocus(bool focused) {
  walkUpdates([focused](Component& c) { guarded(c, "onApplicationFocus", [&] { c.onApplicationFocus(focused); }); });
}

void World::notifyQuit() {
  walkUpdates([](Component& c) { guarded(c, "onApplicationQuit", [&] { c.onApplicationQuit(); }); });
}

}  // namespace engine
