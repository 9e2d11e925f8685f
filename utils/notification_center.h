#pragma once
// NotificationCenter: name-based publish and subscribe between components.
//
//   // the observer declares its handler, then registers while enabled:
//   class LabelHint : public engine::Component, public ink::NotificationObserver {
//    public:
//     LabelHint() { SetNotificationHandler(NotificationKey::OnHintChange, &LabelHint::OnHintChange); }
//     void OnHintChange(const Notification& n) { ... }
//    protected:
//     void onEnable() override { NotificationCenter::DefaultCenter()->AddObserver(this, NotificationKey::OnHintChange); }
//   };
//   // anyone posts:
//   NotificationCenter::DefaultCenter()->PostNotification(this, NotificationKey::OnHintChange);
//
// Delivery. A notification goes to every observer registered for its name,
// in the order they registered, at once (PostNotification returns after
// every handler has run). It is delivered to the observer's scene object
// as a whole: every component of that object that is a NotificationObserver
// with a handler for exactly that name is called, in the object's component
// order, with the same Notification object (one object per post, shared by
// every handler). Components without such a handler are skipped without a
// word; so is a registered observer whose object has none at all. Handlers
// are called whether or not their component is enabled, as long as it has
// not been destroyed; a component that was only scheduled for destruction
// (World::destroy, taking effect at the end of the frame) still receives.
// An exception thrown by a handler leaves PostNotification (the remaining
// observers do not receive this post); the centre stays consistent.
//
// Registrations. An observer is held at most once per name (adding it again
// changes nothing: one delivery per post). The sender given to AddObserver
// is accepted and ignored: an observer receives the name from every sender.
// Observers are held by handle, never touched once destroyed: a post skips
// them and, after its walk, drops them from the name's list without a word.
// A name's list is made by its first registration and removed when
// RemoveObserver empties it; a post that drops destroyed observers leaves
// the name with its (possibly empty) list.
//
// Changes during a post. A handler may add and remove observers (itself
// included), post other notifications, or destroy objects. The walk goes
// over the list as it was when the post began: an observer removed before
// its turn is not called; one added during the walk, or removed and added
// again, is registered at once but first receives the next post. If a
// handler destroys the centre itself, the walk stops there.
//
// Console lines (engine console, whatever the logging switch):
//   every post:                 "sender: <name>" (info; the label is historic, the value is the name)
//   post with an empty name:    "Null name sent to PostNotification." (warning)
//   post of a name with no list:"Notify list not found in PostNotification: <name>" (info; not an error)
//   AddObserver, empty name:    "Null name specified for notification in AddObserver." (warning)
//
// The default centre: DefaultCenter() (also getInstance()) answers
// `defaultCenter` while it lives; else adopts a centre found in the loaded
// scenes; else makes a scene object "Default Notification Center" with one.
// The first centre to wake becomes `defaultCenter` and survives scene
// loads; a later one, while that lives, destroys its own scene object
// (at the end of the frame). Answers null when no World runs.
//
// Main thread only: registrations, posts and delivery.

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/handle.h"
#include "engine/core/component.h"

namespace engine {
class ComponentRegistry;
}

namespace ink {

namespace detail {
// Lets tables keyed by std::string be searched with a std::string_view.
struct NotificationNameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
}  // namespace detail

class NotificationCenter : public engine::Component {
 public:
  // Extra values of a notification, by key.
  using Data = std::unordered_map<std::string, std::any>;

  // The record handed to every observer of one post.
  struct Notification {
    engine::Handle<engine::Component> sender;  // the component that posted it, or none
    std::string name;
    std::optional<Data> data;  // none when posted without data
  };

  std::string_view typeName() const override { return "NotificationCenter"; }

  static inline engine::Handle<NotificationCenter> defaultCenter;

  // The default centre (see above); null without a running World.
  static NotificationCenter* DefaultCenter();
  static NotificationCenter* getInstance() { return DefaultCenter(); }

  // Registers `observer` for `name` (no-op for a null observer; logged for
  // an empty name). `sender` is ignored.
  void AddObserver(engine::Component* observer, std::string_view name);
  void AddObserver(engine::Component* observer, std::string_view name, engine::Component* sender);
  // Unregisters it; removes the name's list once it is empty.
  void RemoveObserver(engine::Component* observer, std::string_view name);

  // Posts `aName` from `aSender` (may be null), without or with data.
  void PostNotification(engine::Component* aSender, std::string_view aName);
  void PostNotification(engine::Component* aSender, std::string_view aName, Data aData);
  // Delivers `aNotification` itself to the observers of its name.
  void PostNotification(const Notification& aNotification);

  // Registrations held for `name`, destroyed observers not yet dropped
  // included; 0 when the name has no list.
  size_t ObserverCount(std::string_view name) const;

 protected:
  void awake() override;

 private:
  struct Registration {
    engine::Handle<engine::Component> observer;
    uint64_t serial = 0;  // unique per registration: tells a re-registration from the original
  };
  using Table = std::unordered_map<std::string, std::vector<Registration>, detail::NotificationNameHash, std::equal_to<>>;

  static bool IsGone(const engine::Handle<engine::Component>& observer);
  static void Deliver(engine::Component& observer, const Notification& notification);
  bool IsRegistered(std::string_view name, uint64_t serial) const;

  // Observers by notification name, each list in registration order.
  Table notifications;
  uint64_t m_NextSerial = 1;
};

// The receiving side: a component that derives from this (beside
// engine::Component) declares a handler per notification name it handles,
// normally in its constructor, before it registers anywhere.
class NotificationObserver {
 public:
  using Notification = NotificationCenter::Notification;
  using Handler = std::function<void(const Notification&)>;

  NotificationObserver() = default;
  virtual ~NotificationObserver() = default;
  NotificationObserver(const NotificationObserver&) = delete;  // handlers are bound to this object
  NotificationObserver& operator=(const NotificationObserver&) = delete;

  bool HasNotificationHandler(std::string_view name) const { return m_Handlers.find(name) != m_Handlers.end(); }

 protected:
  // Declares (or replaces) the handler of `name`; an empty function removes it.
  void SetNotificationHandler(std::string_view name, Handler handler);
  // A handler that does not need the notification.
  void SetNotificationHandler(std::string_view name, std::function<void()> handler);
  // A member function of the derived component, with or without the notification.
  template <class C>
  void SetNotificationHandler(std::string_view name, void (C::*method)(const Notification&)) {
    C* self = static_cast<C*>(this);
    SetNotificationHandler(name, Handler([self, method](const Notification& n) { (self->*method)(n); }));
  }
  template <class C>
  void SetNotificationHandler(std::string_view name, void (C::*method)()) {
    C* self = static_cast<C*>(this);
    SetNotificationHandler(name, Handler([self, method](const Notification&) { (self->*method)(); }));
  }
  void RemoveNotificationHandler(std::string_view name);

 private:
  friend class NotificationCenter;
  // Calls the handler of the notification's name; false when there is none.
  bool HandleNotification(const Notification& notification) const;

  std::unordered_map<std::string, Handler, detail::NotificationNameHash, std::equal_to<>> m_Handlers;
};

void RegisterNotificationCenter(engine::ComponentRegistry& registry);

}  // namespace ink
