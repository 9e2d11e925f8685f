/*
 * Atomically takes the completion flag each frame, so several completions between frames yield at
 * most one call.
 */
#include "analytics/firebase_remote_config_trigger.h"

#include "analytics/my_firebase.h"

namespace ink {

void FirebaseRemoteConfigTrigger::update() {
  if (!isFetchedData->exchange(false)) return;
  if (MyFirebase* firebase = MyFirebase::instance.get()) firebase->OnFetchDataComplete();
}

}  // namespace ink
