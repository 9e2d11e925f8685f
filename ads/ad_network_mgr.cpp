/*
 * Maps a network code to its adapter by a plain switch, keeping no state; callers must expect null
 * for a code without an adapter.
 */
#include "ads/ad_network_mgr.h"

#include "ads/adlovin/ad_lovin_controller.h"
#include "ads/admob/admob_controller.h"
#include "ads/common/my_ad_type.h"
#include "ads/fan/audience_network_controller.h"
#include "ads/ironsrc/iron_src_controller.h"
#include "ads/unity/unity_controller.h"

namespace ink {

IAdController* AdNetworkMgr::GetAdController(int32_t adType) {
  switch (adType) {
    case MyAdType::ADTYPE_ADMOB: return AdmobController::getInstance();
    case MyAdType::ADTYPE_FAN: return AudienceNetworkController::getInstance();
    case MyAdType::ADTYPE_UNITY: return UnityController::getInstance();
    case MyAdType::ADTYPE_ADLOVIN: return AdLovinController::getInstance();
    case MyAdType::ADTYPE_IRONSRC: return IronSrcController::getInstance();
    default: return nullptr;
  }
}

// Unity and AdLovin codes fall to the default here although GetAdController knows them, so a code
// valid there can still give null. For the other three networks both look-ups use the same
// instance.
IBannerController* AdNetworkMgr::GetBannerController(int32_t adType) {
  switch (adType) {
    case MyAdType::ADTYPE_ADMOB: return AdmobController::getInstance();
    case MyAdType::ADTYPE_FAN: return AudienceNetworkController::getInstance();
    case MyAdType::ADTYPE_IRONSRC: return IronSrcController::getInstance();
    default: return nullptr;
  }
}

}  // namespace ink
