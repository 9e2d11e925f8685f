/*
 * Gives a component registry the advert component types in one call: two entries go through
 * register functions of their own, and the others are added directly by type under a string that
 * repeats the class name, which the compiler does not check against the type.
 */
#include "ads/ads_components.h"

#include "ads/ad_sandbox_console.h"
#include "ads/ad_utils.h"
#include "ads/adlovin/ad_lovin_controller.h"
#include "ads/admob/admob_controller.h"
#include "ads/fan/audience_network_controller.h"
#include "ads/iron_src_mediation.h"
#include "ads/ironsrc/iron_src_controller.h"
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
  registry.add<IronSrcController>("IronSrcController");
  registry.add<IronSrcMediation>("IronSrcMediation");
  registry.add<AdUtils>("AdUtils");
  RegisterAdSandboxConsole(registry);
}

}  // namespace ink
