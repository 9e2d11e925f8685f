/*
 * Turns a posted name into handler calls through two lookups: the centre's table leads from the
 * name to registered components, then the NotificationObserver components on each one's scene
 * object look the name up in their own handler tables. A handler therefore runs only if some
 * component of its object is registered too. The other PostNotification overloads forward to the
 * one taking a Notification, which walks a copy of the list and checks each entry's serial number
 * against the live table. DefaultCenter and awake share the static defaultCenter handle, and
 * either may set it first.
 */
#include "utils/notification_center.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/base/console.h"
#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"

namespace ink {

// ---- default centre ----

NotificationCenter* NotificationCenter::DefaultCenter() {
  if (NotificationCenter* live = defaultCenter.get()) return live;
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  // One placed in a scene that has not woken yet (its object inactive).
  for (NotificationCenter* found : world->findObjectsOfType<NotificationCenter>(true)) {
    // A duplicate that awake has scheduled for destruction goes at the end of the frame, so
    // adopting it would soon leave no default.
    if (found->gameObject().destroyPending()) continue;
    // These are the two steps awake takes. If this centre wakes later, it finds itself in
    // defaultCenter and passes the duplicate test there.
    defaultCenter = found;
    world->dontDestroyOnLoad(found->gameObject());
    return found;
  }
  NotificationCenter& created = world->createObject("Default Notification Center").addComponent<NotificationCenter>();
  defaultCenter = &created;  // awake has registered it already
  return &created;
}

void NotificationCenter::awake() {
  if (NotificationCenter* live = defaultCenter.get(); live && live != this) {
    world().destroy(gameObject());
    return;
  }
  defaultCenter = this;
  world().dontDestroyOnLoad(gameObject());
}

// ---- registrations ----

void NotificationCenter::AddObserver(engine::Component* observer, std::string_view name) {
  AddObserver(observer, name, nullptr);
}

void NotificationCenter::AddObserver(engine::Component* observer, std::string_view name,
                                     engine::Component* /*sender: every sender is heard*/) {
  if (name.empty()) {
    engine::console::warning("Null name specified for notification in AddObserver.");
    return;
  }
  // A null observer must stop here: below, it would compare equal to handles whose component is
  // destroyed, as those read null too.
  if (!observer) return;
  auto it = notifications.find(name);
  if (it == notifications.end()) it = notifications.emplace(std::string(name), std::vector<Registration>{}).first;
  std::vector<Registration>& list = it->second;
  const bool held = std::any_of(list.begin(), list.end(), [&](const Registration& r) { return r.observer.get() == observer; });
  // The serial only grows, and a refused duplicate uses none up. With A at 1 and B at 2, removing
  // and re-adding A gives it 3 and puts it behind B.
  if (!held) list.push_back(Registration{engine::Handle<engine::Component>(observer), m_NextSerial++});
}

void NotificationCenter::RemoveObserver(engine::Component* observer, std::string_view name) {
  if (!observer) return;
  auto it = notifications.find(name);
  if (it == notifications.end()) return;
  std::vector<Registration>& list = it->second;
  auto found = std::find_if(list.begin(), list.end(), [&](const Registration& r) { return r.observer.get() == observer; });
  if (found == list.end()) return;
  // One match is enough, since AddObserver holds a component once per name. The erase leaves the
  // others in registration order, which is the order of delivery.
  list.erase(found);
  if (list.empty()) notifications.erase(it);
}

size_t NotificationCenter::ObserverCount(std::string_view name) const {
  auto it = notifications.find(name);
  return it == notifications.end() ? 0 : it->second.size();
}

bool NotificationCenter::IsRegistered(std::string_view name, uint64_t serial) const {
  auto it = notifications.find(name);
  if (it == notifications.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(), [&](const Registration& r) { return r.serial == serial; });
}

// ---- posting ----

void NotificationCenter::PostNotification(engine::Component* aSender, std::string_view aName) {
  PostNotification(Notification{engine::Handle<engine::Component>(aSender), std::string(aName), std::nullopt});
}

void NotificationCenter::PostNotification(engine::Component* aSender, std::string_view aName, Data aData) {
  PostNotification(Notification{engine::Handle<engine::Component>(aSender), std::string(aName), std::move(aData)});
}

bool NotificationCenter::IsGone(const engine::Handle<engine::Component>& observer) {
  engine::Component* c = observer.get();
  // While an object is being torn down its handles still read, but the flags are set.
  return !c || c->destroyed() || c->gameObject().destroyed();
}

void NotificationCenter::PostNotification(const Notification& aNotification) {
  const std::string& name = aNotification.name;
  engine::console::info("sender: " + name);
  if (name.empty()) {
    engine::console::warning("Null name sent to PostNotification.");
    return;
  }
  auto it = notifications.find(name);
  if (it == notifications.end()) {
    engine::console::info("Notify list not found in PostNotification: " + name);
    return;
  }

  // Handlers may change the list (or destroy this centre): walk a copy.
  const std::vector<Registration> walk = it->second;
  const engine::Handle<NotificationCenter> self = this;
  for (const Registration& entry : walk) {
    if (IsGone(entry.observer)) continue;              // dropped below
    // With A's old serial 1 in the copy and 3 in the table, the re-added A is skipped in this
    // walk; comparing pointers would call it.
    if (!IsRegistered(name, entry.serial)) continue;  // removed by an earlier handler of this post
    Deliver(*entry.observer.get(), aNotification);
    // Must come before anything else reads the table: both IsRegistered and the final sweep use
    // members of this centre.
    if (!self) return;
  }

  it = notifications.find(name);  // a handler may have removed or remade the list
  if (it == notifications.end()) return;
  std::erase_if(it->second, [](const Registration& r) { return IsGone(r.observer); });
}

// Works on the whole object, so if two of its components are registered for a name, each handler
// there runs twice per post.
void NotificationCenter::Deliver(engine::Component& observer, const Notification& notification) {
  // Handlers may add or destroy components of this object: take them first.
  std::vector<engine::Handle<engine::Component>> receivers;
  for (const auto& c : observer.gameObject().components()) {
    if (!c->destroyed() && dynamic_cast<NotificationObserver*>(c.get())) receivers.emplace_back(c.get());
  }
  for (const auto& receiver : receivers) {
    engine::Component* c = receiver.get();
    if (!c || c->destroyed()) continue;
    // The same cast succeeded when the receiver was collected, so its result needs no null test.
    dynamic_cast<NotificationObserver*>(c)->HandleNotification(notification);
  }
}

// ---- observer side ----

void NotificationObserver::SetNotificationHandler(std::string_view name, Handler handler) {
  if (!handler) {
    RemoveNotificationHandler(name);
    return;
  }
  auto it = m_Handlers.find(name);
  if (it == m_Handlers.end()) m_Handlers.emplace(std::string(name), std::move(handler));
  else it->second = std::move(handler);
}

void NotificationObserver::SetNotificationHandler(std::string_view name, std::function<void()> handler) {
  // Has to be tested before wrapping: a lambda around an empty function is itself a non-empty
  // Handler and would throw std::bad_function_call when called.
  if (!handler) {
    RemoveNotificationHandler(name);
    return;
  }
  SetNotificationHandler(name, Handler([handler = std::move(handler)](const Notification&) { handler(); }));
}

void NotificationObserver::RemoveNotificationHandler(std::string_view name) {
  if (auto it = m_Handlers.find(name); it != m_Handlers.end()) m_Handlers.erase(it);
}

bool NotificationObserver::HandleNotification(const Notification& notification) const {
  auto it = m_Handlers.find(notification.name);
  if (it == m_Handlers.end()) return false;
  const Handler handler = it->second;  // the handler may replace itself while it runs
  handler(notification);
  return true;
}

void RegisterNotificationCenter(engine::ComponentRegistry& registry) {
  registry.add<NotificationCenter>("NotificationCenter");
}

}  // namespace ink
