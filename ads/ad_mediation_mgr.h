#pragma once
// AdMediationMgr: the static selector between the two mediation paths.
// Every advert request of AdUtils comes through here and goes, by the
// remote value "mediation_type" (read anew at every call, fall-back 1), to
//
//   0  KX_MEDIATION   "KX Ads"   the in-house MyAdsManager (ads/my_ads_manager.h)
//   1  IRS_MEDIATION  "Ironsrc"  the IronSrc mediation (ads/iron_src_mediation.h)
//
// Any other value selects no path: availability answers false, shows
// answer false (an interstitial request also calls its callback with false
// at once, so that whoever waits for it goes on), reloads never answer.
//
// Start-up (the start-up sequence, once, after the remote values fetched
// by an earlier run are active):
//
//   AdMediationMgr::SHOW_BANNER = GamePlayerPrefs::GetInt("show_banner", 1) > 0;
//   AdMediationMgr::InitAds();       // the dispatcher, then the path's clients
//   AdMediationMgr::LoadConfigs();   // path 0: the ad configuration and its units
//
// SHOW_BANNER: whether banners are used at all (false until the start-up
// sequence sets it). On path 0 MyAdsManager consults it; on path 1 it only
// decides whether the banner unit is started (IronSrcMediation::ShowBanner
// does not consult it).
//
// ShowBanner() is also what a banner adapter calls once one of its banners
// has loaded (through AdBannerHandOff, which InstallBannerHandOff() points
// here), so that the best ready banner is shown at once.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "ads/common/ad_controller.h"

namespace ink {

// The stored integer that decides the banner at start-up: on (> 0, the
// default 1) or off; the demo home's toggle writes it for the next start.
inline constexpr const char* PREF_SHOW_BANNER = "show_banner";

class EventData;

class AdMediationMgr {
 public:
  static constexpr int KX_MEDIATION = 0;
  static constexpr int IRS_MEDIATION = 1;

  static inline bool SHOW_BANNER = false;

  // The remote "mediation_type" (fall-back 1).
  static int GetMediationType();
  static bool ShouldShowBanner() { return SHOW_BANNER; }

  // Starts the main-thread dispatcher, then path 1: the IronSrc mediation's
  // client ("Init Ads IronSrc"); path 0: the IronSrc, Admob and AdLovin
  // clients ("Init Ads KX"); other types: nothing more.
  static void InitAds();
  // Path 0: MyAdsManager::LoadAdsConfig(); a failure inside is reported as
  // a non-fatal to the crash reporter and leaves the path without units.
  static void LoadConfigs();

  // Both log "Show mediation ad " + "KX Ads" (type 0) or "Ironsrc" first.
  // The place is used by path 1 only; customLogData by neither.
  static bool ShowMdRewardVideo(const std::string& place, AdCallback callback,
                                std::shared_ptr<EventData> customLogData = nullptr);
  static bool ShowMdInterstitial(const std::string& place, AdCallback callback);
  // Path 0 with a time-out of 3 s (several answers possible); path 1 answers
  // when the network reports.
  static void CheckReloadRewardVideo(AdCallback onAdLoaded);
  static void CheckReloadInterstitial(AdCallback onAdLoaded);
  static bool CanShowInterstitial();
  static bool CanShowRewardVideo();
  // The best ready banner of the path; answers whether one shows.
  static bool ShowBanner();
  static void HideBanner();

  // Makes ShowBanner() the banner adapters' hand-off (idempotent).
  static void InstallBannerHandOff();
};

}  // namespace ink
