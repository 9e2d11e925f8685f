#include "ads/ads_components.h"

#include "ads/ad_sandbox_console.h"
#include "ads/adlovin/ad_lovin_controller.h"
#include "ads/admob/admob_controller.h"
#include "ads/fan/audience_network_controller.h"
#include "ads/my_ads_manager.h"
#include "ads/unity/unity_controller.h"
#include "engine/core/serialization.h"

namespace ink {

void RegisterAdsComponents(engine::ComponentRegistry& registry) {
  RegisterMyAdsManager(registry);
  registry.add<AdmobController>("AdmobController");
  registry.add<AudienceNetworkController>("AudienceNetworkController");
  registry.add<UnityController>("UnityController");
  registry.add<AdLovinController>("AdLovinController");
  RegisterAdSandboxConsole(registry);
}

}  // namespace ink
