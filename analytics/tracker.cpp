/*
 * Logs event records through the analytics client, using one registered controller. awake() claims
 * the static instance, start() asks for the dependency check, and its answer opens the gate that
 * LogEvent and SetUserProperties test. Until then those two return silently; afterwards a missing
 * client or an unusable record makes them throw, and Tracker turns that into a warning.
 */
#include "analytics/tracker.h"

#include <memory>
#include <stdexcept>

#include "analytics/analytics_services.h"
#include "engine/base/console.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "platform/analytics_client.h"

namespace ink {

namespace {

// Looks the client up on each call, so no pointer is kept that could outlive the services.
platform::AnalyticsClient& RequireAnalytics() {
  AnalyticsServices* services = AnalyticsServices::Current();
  if (!services || !services->analytics()) throw std::runtime_error("TrackerController: no analytics client");
  return *services->analytics();
}

}  // namespace

TrackerController* TrackerController::Instance() {
  if (TrackerController* live = _instance.get()) return live;
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  // An instance found this way is not registered here; only awake() sets _instance.
  return world->findObjectOfType<TrackerController>(true);
}

void TrackerController::awake() {
  // Returning early keeps the duplicate from replacing the registered instance or setting the user
  // id again.
  if (TrackerController* live = _instance.get(); live && live != this) {
    world().destroy(gameObject());
    return;
  }
  _instance = this;
  propertyInfo.clear();
  parameterName.clear();
  parameterValue.clear();
  AnalyticsServices* services = AnalyticsServices::Current();
  // Without a client the user id is simply left unset; start-up does not fail.
  if (platform::AnalyticsClient* analytics = services ? services->analytics() : nullptr) {
    analytics->setUserId(world().device().uniqueId());
  }
  world().dontDestroyOnLoad(gameObject());
}

void TrackerController::start() {
  // Only the registered instance may ask for the check.
  if (_instance.get() != this) return;
  AnalyticsServices* services = AnalyticsServices::Current();
  platform::DependencyChecker* dependencies = services ? services->dependencies() : nullptr;
  if (!dependencies) {
    // With no checker the failure path runs directly, so firebaseIsReady stays false.
    OnDependencies(platform::DependencyStatus::UnavailableOther);
    return;
  }
  // The answer arrives on the checker's thread; the handle is only read
  // back on the main thread.
  std::weak_ptr<engine::MainThreadQueue> queue = world().mainThreadQueue();
  engine::Handle<TrackerController> self = this;
  dependencies->checkAndFixDependencies([queue, self](platform::DependencyStatus status) {
    if (auto q = queue.lock()) {
      q->post([self, status] {
        if (TrackerController* tracker = self.get()) tracker->OnDependencies(status);
      });
    }
  });
}

void TrackerController::OnDependencies(platform::DependencyStatus status) {
  if (status != platform::DependencyStatus::Available) {
    engine::console::error("Could not resolve all Firebase dependencies: " + std::string(platform::toString(status)));
    engine::console::info("google rc failed");
    return;
  }
  firebaseIsReady = true;
}

void TrackerController::LogEvent(const std::vector<RecordField>& record) {
  if (!firebaseIsReady) return;
  propertyInfo = record;
  parameterName.clear();
  parameterValue.clear();
  // Names and values are pushed together, so equal indexes belong to the same field. For eventName
  // "level_status", action_name "NONE" and level "5", the values are "level_status" and "5", and
  // the event level_status is sent with level=5.
  for (const RecordField& field : propertyInfo) {
    if (!field.text) continue;
    stringCache = *field.text;
    if (stringCache == _null) continue;
    parameterName.push_back(field.name);
    parameterValue.push_back(stringCache);
  }
  if (parameterValue.empty()) throw std::invalid_argument("TrackerController: the record has no event name");
  std::vector<platform::EventParameter> parameters;
  // Starts at 1 because entry 0 is the event name. If the first field is absent or "NONE", the
  // next collected text takes that role.
  for (size_t i = 1; i < parameterValue.size(); ++i) parameters.emplace_back(parameterName[i], parameterValue[i]);
  RequireAnalytics().logEvent(parameterValue.front(), parameters);
}

void TrackerController::SetUserProperties(const std::vector<RecordField>& record) {
  if (!firebaseIsReady) return;
  // The size is tested first so that both indexes are valid. Further fields are ignored, and
  // "NONE" is not filtered here as it is in LogEvent.
  if (record.size() < 2 || !record[0].text || !record[1].text) {
    throw std::invalid_argument("TrackerController: a user property needs a name and a value");
  }
  RequireAnalytics().setUserProperty(*record[0].text, *record[1].text);
}

void TrackerController::LogEventML(std::string_view eventName) { RequireAnalytics().logEvent(eventName); }

}  // namespace ink
