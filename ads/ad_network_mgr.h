#pragma once
// AdNetworkMgr: the adapter of a network code (MyAdType::adType).
//
//   code 0 admob     AdmobController             ad and banner adapter
//   code 1 fan       AudienceNetworkController   ad and banner adapter
//   code 2 unity     UnityController             ad adapter only
//   code 3 ad_lovin  AdLovinController           ad adapter only
//   code 4 iron_src  IronSrcController           ad and banner adapter
//   other            none
//
// Each look-up answers the adapter's single instance, making it on first
// use. Main thread; the answer is for immediate use (hold no pointer).

#include <cstdint>

namespace ink {

class IAdController;
class IBannerController;

class AdNetworkMgr {
 public:
  static IAdController* GetAdController(int32_t adType);
  static IBannerController* GetBannerController(int32_t adType);
};

}  // namespace ink
