#pragma once
// AdMediationMgr: the static selector between the two mediation paths,
// "mediation_type" 0 (KX_MEDIATION, the in-house MyAdsManager) and 1
// (IRS_MEDIATION). This holds the part the in-house path needs:
//
// - SHOW_BANNER: whether banners are used at all (false until the start-up
//   sequence sets it from the preference "show_banner").
// - ShowBanner(): what a banner adapter calls once one of its banners has
//   loaded, so that the best ready banner is shown at once (through
//   AdBannerHandOff, which InstallBannerHandOff() points here). It serves
//   the in-house path: MyAdsManager::ShowBanner().
//
// The rest of the selector (the mediation type, InitAds, LoadConfigs, the
// show and reload requests of both paths, and the IronSrc path's banner)
// joins it here. Main thread only.

namespace ink {

class AdMediationMgr {
 public:
  static constexpr int KX_MEDIATION = 0;
  static constexpr int IRS_MEDIATION = 1;

  static inline bool SHOW_BANNER = false;

  // The best ready banner of the in-house path; answers whether one shows.
  static bool ShowBanner();

  // Makes ShowBanner() the banner adapters' hand-off (idempotent).
  static void InstallBannerHandOff();
};

}  // namespace ink
