#pragma once
// Registers the analytics library's component types (and their serialised
// fields) with a World's registry: MyFirebase, FirebaseRemoteConfigTrigger
// and TrackerController. Call once per World before loading documents that
// hold them.

namespace engine {
class ComponentRegistry;
}

namespace ink {

void RegisterAnalyticsComponents(engine::ComponentRegistry& registry);

}  // namespace ink
