#pragma once
// SingletonObject<T>: the base of single-instance components that make
// themselves on first use (T is the derived component type).
//
//   class GameTime : public ink::SingletonObject<GameTime> {
//    protected:
//     void awake() override {
//       SingletonObject::awake();
//       if (!isInstance()) return;   // a duplicate: its object is going away
//       ...
//     }
//   };
//   GameTime* t = GameTime::getInstance("GameTime");
//
// awake(): the first live component of T becomes `instance` and moves its
// scene object to the persistent scene (it survives scene loads); a later
// one, while that instance lives, destroys its own scene object and stops.
// getInstance(name) answers `instance`, or (none alive) makes a new scene
// object named `name` with a T and answers that; it does not search the
// scenes first. Main thread only; getInstance needs a running World and
// answers null without one.

#include <string>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace ink {

template <class T>
class SingletonObject : public engine::Component {
 public:
  static inline engine::Handle<T> instance;

  static T* getInstance(const std::string& name) {
    if (T* live = instance.get()) return live;
    engine::World* world = engine::World::current();
    if (!world) return nullptr;
    T& created = world->createObject(name).template addComponent<T>();
    instance = engine::Handle<T>(&created);  // awake has run and registered it already
    return &created;
  }

  // This component is the registered instance.
  bool isInstance() const { return instance.get() == static_cast<const T*>(this); }

 protected:
  void awake() override {
    T* self = static_cast<T*>(this);
    if (T* live = instance.get(); live && live != self) {
      world().destroy(gameObject());
      return;
    }
    instance = engine::Handle<T>(self);
    world().dontDestroyOnLoad(gameObject());
  }
};

// The UI kit's base of the same name and behaviour.
namespace UI::Common {
template <class T>
using SingletonObject = ink::SingletonObject<T>;
}  // namespace UI::Common

}  // namespace ink
