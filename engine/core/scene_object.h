#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a transform and
// the components they own. The World owns every scene object; everything
// else refers to one through Handle<SceneObject>.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/handle.h"
#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace engine {

class World;

// Scenes are numbered; objects that survive scene loads live in the
// persistent scene.
constexpr int kPersistentScene = -1;

class SceneObject : public Trackable {
 public:
  SceneObject(World& world, std::string name);
  ~SceneObject() override;

  World& world() const { return world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  int scene() const { return scene_; }
  bool destroyed() const { return destroyed_; }
  bool destroyPending() const { return destroyPending_; }

  // ---- components ----
  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  // Adds an already built component (the template loader uses it).
  Component& addComponent(std::unique_ptr<Component> component) { return attach(std::move(component)); }

  template <class T>
  T* getComponent() const {
    for (auto& c : components_) {
      if (c->destroyed_) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_) {
      if (c->destroyed_) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }
  template <class T>
  T& getOrAddComponent() {
    if (T* t = getComponent<T>()) return *t;
    return addComponent<T>();
  }
  // Depth-first, this object first. Inactive objects are skipped unless asked.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    walk(includeInactive, [&](const SceneObject& o) {
      if (!found) found = o.getComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    walk(includeInactive, [&](const SceneObject& o) {
      for (T* t : o.getComponents<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  template <class T>
  T* getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->transform_.parent_) {
      if (T* t = o->getComponent<T>()) return t;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Visits this object and its descendants depth-first in sibling order;
  // the visitor answers false to stop. Inactive subtrees are skipped unless
  // includeInactive.
  template <class F>
  bool walk(bool includeInactive, F&& visit) const {
    if (destroyed_) return true;
    if (!includeInactive && !activeInHierarchy_) return true;
    if (!visit(*this)) return false;
    for (SceneObject* c : transform_.children_) {
      if (!c->walk(includeInactive, visit)) return false;
    }
    return true;
  }

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  Component& attach(std::unique_ptr<Component> component);

  World& world_;
  Transform transform_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  bool destroyPending_ = false;
  int scene_ = 0;
  size_t index_ = 0;  // place in the World's object table
  size_t rootSlot_ = SIZE_MAX;  // place in the World's root list; SIZE_MAX when it has a parent
  std::vector<std::unique_ptr<Component>> components_;
};

inline Transform& Component::transform() const { return object_->transform(); }

}  // namespace engine
