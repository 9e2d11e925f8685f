/*
 * Creates and tears down scene objects, and tells the World when one is switched on or off or
 * gains a component.
 */
#include "engine/core/scene_object.h"

#include "engine/core/world.h"

namespace engine {

SceneObject::SceneObject(World& world, std::string name) : world_(world), transform_(*this), name_(std::move(name)) {}

SceneObject::~SceneObject() {
  // Components go first, while their object still exists.
  while (!components_.empty()) components_.pop_back();
}

void SceneObject::setActive(bool active) {
  if (destroyed_ || activeSelf_ == active) return;
  activeSelf_ = active;
  world_.onActivationChanged(*this);
}

Component& SceneObject::attach(std::unique_ptr<Component> component) {
  Component& ref = *component;
  // Set before the World is told, so the component can already reach its object by then.
  ref.object_ = this;
  components_.push_back(std::move(component));
  world_.onComponentAttached(ref);
  return ref;
}

}  // namespace engine
