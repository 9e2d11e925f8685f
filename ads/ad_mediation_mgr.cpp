/*
 * Sends each advert call to the in-house manager or to the IronSrc mediation, whichever the remote
 * mediation type picks at that moment. The type is read again on every call, so nothing is cached
 * here and a changed value takes effect with the next request. InitAds prepares the dispatcher and
 * the banner hand-off before it starts the clients; LoadConfigs then gives the in-house path its
 * units. A back end that answers no instance is treated as unable to serve the call.
 */
#include "ads/ad_mediation_mgr.h"

#include <exception>

#include "ads/adlovin/ad_lovin_controller.h"
#include "ads/admob/admob_controller.h"
#include "ads/iron_src_mediation.h"
#include "ads/ironsrc/iron_src_controller.h"
#include "ads/my_ads_manager.h"
#include "analytics/analytics_services.h"
#include "analytics/kx_game_log.h"
#include "analytics/my_firebase.h"
#include "platform/crash_reporter.h"
#include "utils/main_thread_executor.h"
#include "utils/simple_log.h"

namespace ink {

namespace {

// Callers test the pointer from either getter before use, since it can be null.
MyAdsManager* InHouse() { return MyAdsManager::getInstance(); }
IronSrcMediation* IronSrc() { return IronSrcMediation::getInstance(); }

void LogShow(int type) { SimpleLog::Log(std::string("Show mediation ad ") + (type == 0 ? "KX Ads" : "Ironsrc")); }

}  // namespace

int AdMediationMgr::GetMediationType() { return MyFirebase::GetRemoteConfigInt(MyFirebase::MEDIATION_TYPE, 1); }

void AdMediationMgr::InitAds() {
  MainThreadExecutor::Initialize();
  // Installed before the clients start, so that a banner which loads early already has somewhere
  // to report.
  InstallBannerHandOff();
  const int type = GetMediationType();
  if (type == IRS_MEDIATION) {
    SimpleLog::Log("Init Ads IronSrc");
    if (IronSrcMediation* m = IronSrc()) m->LoadAds();
  } else if (type == KX_MEDIATION) {
    SimpleLog::Log("Init Ads KX");
    // SHOW_BANNER is passed by its present value; setting it after InitAds does not change what
    // this client was started with.
    IronSrcController::InitSDK(SHOW_BANNER);
    if (AdmobController* admob = AdmobController::getInstance()) admob->InitSDK();
    AdLovinController::getInstance();  // its client's event texts have a receiver
    AdLovinController::InitSDK();
  }
}

void AdMediationMgr::LoadConfigs() {
  if (GetMediationType() != KX_MEDIATION) return;
  // Only std::exception is caught; anything else thrown would leave this method. After a caught
  // failure the caller simply goes on.
  try {
    if (MyAdsManager* m = InHouse()) m->LoadAdsConfig();
  } catch (const std::exception& e) {
    SimpleLog::LogError(std::string("Load ad configs failed: ") + e.what());
    AnalyticsServices* services = AnalyticsServices::Current();
    // With no services or no reporter the failure is only logged.
    if (platform::CrashReporter* crash = services ? services->crashReporter() : nullptr) {
      crash->recordException(e, "AdMediationMgr::LoadConfigs");
    }
  }
}

bool AdMediationMgr::ShowMdRewardVideo(const std::string& place, AdCallback callback, std::shared_ptr<EventData>) {
  const int type = GetMediationType();
  LogShow(type);
  if (type == KX_MEDIATION) {
    MyAdsManager* m = InHouse();
    // False means the request was not taken, and this method does not call the callback itself in
    // that case; AdUtils then retries or answers its listener. With a null manager the callback is
    // not even moved.
    return m && m->ShowRewardVideo(std::move(callback));
  }
  if (type == IRS_MEDIATION) {
    IronSrcMediation* m = IronSrc();
    return m && m->ShowVideo(place, std::move(callback));
  }
  return false;
}

bool AdMediationMgr::ShowMdInterstitial(const std::string& place, AdCallback callback) {
  const int type = GetMediationType();
  LogShow(type);
  if (type == KX_MEDIATION) {
    // A branch that reaches a back end returns at once, because the callback has been moved away.
    // The ending below runs only where it is still intact: for an unknown type or a null instance.
    if (MyAdsManager* m = InHouse()) return m->ShowInterstitial(std::move(callback));
  } else if (type == IRS_MEDIATION) {
    if (IronSrcMediation* m = IronSrc()) return m->ShowInterstitial(place, std::move(callback));
  } else {
    SimpleLog::LogWarning("No mediation path for mediation_type " + std::to_string(type) + "; no interstitial");
  }
  // No path (or no World to hold one): the request ends here.
  if (callback) callback(false);
  return false;
}

void AdMediationMgr::CheckReloadRewardVideo(AdCallback onAdLoaded) {
  const int type = GetMediationType();
  if (type == KX_MEDIATION) {
    // Nothing is returned, so the caller learns the outcome through the listener alone.
    if (MyAdsManager* m = InHouse()) m->CheckReloadRewardVideo(std::move(onAdLoaded), 3);
  } else if (type == IRS_MEDIATION) {
    if (IronSrcMediation* m = IronSrc()) m->CheckReloadRewardVideo(std::move(onAdLoaded));
  }
}

void AdMediationMgr::CheckReloadInterstitial(AdCallback onAdLoaded) {
  const int type = GetMediationType();
  if (type == KX_MEDIATION) {
    if (MyAdsManager* m = InHouse()) m->CheckReloadInterstitial(std::move(onAdLoaded), 3);
  } else if (type == IRS_MEDIATION) {
    if (IronSrcMediation* m = IronSrc()) m->CheckReloadInterstitial(std::move(onAdLoaded));
  }
}

bool AdMediationMgr::CanShowInterstitial() {
  const int type = GetMediationType();
  if (type == KX_MEDIATION) {
    MyAdsManager* m = InHouse();
    return m && m->CanShowInterstitial();
  }
  if (type == IRS_MEDIATION) {
    IronSrcMediation* m = IronSrc();
    return m && m->IsLoadedInterstitial();
  }
  return false;
}

bool AdMediationMgr::CanShowRewardVideo() {
  const int type = GetMediationType();
  if (type == KX_MEDIATION) {
    MyAdsManager* m = InHouse();
    return m && m->CanShowRewardVideo();
  }
  if (type == IRS_MEDIATION) {
    IronSrcMediation* m = IronSrc();
    return m && m->IsReadyVideo();
  }
  return false;
}

bool AdMediationMgr::ShowBanner() {
  const int type = GetMediationType();
  if (type == KX_MEDIATION) {
    MyAdsManager* m = InHouse();
    return m && m->ShowBanner();
  }
  if (type == IRS_MEDIATION) {
    IronSrcMediation* m = IronSrc();
    return m && m->ShowBanner();
  }
  return false;
}

void AdMediationMgr::HideBanner() {
  const int type = GetMediationType();
  if (type == KX_MEDIATION) {
    if (MyAdsManager* m = InHouse()) m->HideBanner();
  } else if (type == IRS_MEDIATION) {
    if (IronSrcMediation* m = IronSrc()) m->HideBannerAll();
  }
}

void AdMediationMgr::InstallBannerHandOff() { AdBannerHandOff::Install([] { return AdMediationMgr::ShowBanner(); }); }

}  // namespace ink
