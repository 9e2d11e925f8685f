#include "ads/ad_mediation_mgr.h"

#include "ads/common/ad_controller.h"
#include "ads/my_ads_manager.h"

namespace ink {

bool AdMediationMgr::ShowBanner() {
  MyAdsManager* manager = MyAdsManager::getInstance();
  return manager && manager->ShowBanner();
}

void AdMediationMgr::InstallBannerHandOff() { AdBannerHandOff::Install([] { return AdMediationMgr::ShowBanner(); }); }

}  // namespace ink
