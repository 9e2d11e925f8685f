/*
 * Binds analytics component classes to the text names they are registered under, keeping no state
 * of its own.
 */
#include "analytics/analytics_components.h"

#include "analytics/firebase_remote_config_trigger.h"
#include "analytics/my_firebase.h"
#include "analytics/one_signal_manager.h"
#include "analytics/orlen_game_ua.h"
#include "analytics/tracker.h"
#include "engine/core/serialization.h"

namespace ink {

void RegisterAnalyticsComponents(engine::ComponentRegistry& registry) {
  registry.add<MyFirebase>("MyFirebase");
  registry.add<FirebaseRemoteConfigTrigger>("FirebaseRemoteConfigTrigger");
  registry.add<OrlenGameUA>("OrlenGameUA");
  registry.add<OneSignalManager>("OneSignalManager");
  // The field's text key is a literal apart from the member pointer, so renaming the member leaves
  // the key unchanged.
  registry.add<TrackerController>("TrackerController").field("enableLog", &TrackerController::enableLog);
}

}  // namespace ink
