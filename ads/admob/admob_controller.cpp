/*
 * Keeps one unit object per ad id in three maps and forwards each adapter call to the matching
 * one. The Init methods must run first: until a unit is registered, its show, reload and
 * availability calls return false. The unit objects do the loading and showing and add their shows
 * to the shared list, which this component informs of focus changes. ClearAds empties the maps,
 * after which units need Init again.
 */
#include "ads/admob/admob_controller.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "utils/simple_log.h"

namespace ink {

namespace admob = platform::admob;

// The world search covers a component that exists but is not recorded in the handle. Null comes
// back only when no World is current.
AdmobController* AdmobController::getInstance() {
  if (AdmobController* live = instance.get()) return live;
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  if (auto* found = world->findObjectOfType<AdmobController>()) return found;
  return &world->createObject("Admob").addComponent<AdmobController>();
}

void AdmobController::awake() {
  // The handle is written only by the first live component; a duplicate destroys its own object
  // and leaves the handle alone.
  if (AdmobController* live = instance.get(); live && live != this) {
    world().destroy(gameObject());
    return;
  }
  instance = this;
  world().dontDestroyOnLoad(gameObject());
}

// One call here reaches the shows of every unit, because they all share this list.
void AdmobController::onApplicationFocus(bool focused) {
  if (focused) shows_.AppResumed();
  else shows_.AppCovered();
}

void AdmobController::InitSDK() {
  // The hop is made here on the main thread and copied into the callback, which the client may run
  // on its own thread; logging waits until the hop has brought it back.
  MainThreadHop hop(*this);
  admob::MobileAds::Initialize([hop](const admob::InitializationStatus&) {
    hop([] { SimpleLog::Log("Mobile ads init"); });
  });
}

// Banners and interstitials are destroyed explicitly before their map entries go, because erasing
// an entry only drops this reference, and the object lives on if another shared_ptr holds it.
// Rewarded units are just released.
void AdmobController::ClearAds() {
  for (auto& [id, banner] : listBanner) banner->Destroy();
  for (auto& [id, inter] : listInterstitial) inter->Destroy();
  listBanner.clear();
  listInterstitial.clear();
  listRewardedVideo.clear();
}

admob::AdRequest AdmobController::CreateAdRequest() { return admob::AdRequest::Builder().Build(); }

// ---------------------------------------------------------------- banners

void AdmobController::InitBanner(const MyAdType& unit) {
  auto banner = std::make_shared<MyAdmobBanner>(unit, *this);
  // Stored under its id before Init runs, so a lookup made during Init already finds it.
  // Initialising the same id again replaces the entry.
  listBanner[unit.adID] = banner;
  banner->Init();
}

bool AdmobController::ShowBanner(const MyAdType& unit) {
  SimpleLog::Log("Admob show banner: " + unit.adID);
  auto it = listBanner.find(unit.adID);
  // The end test must come first: it short-circuits, so an unknown id yields false instead of
  // dereferencing the end iterator. The other lookups here rely on the same order.
  return it != listBanner.end() && it->second->Show();
}

bool AdmobController::HideBanner(const MyAdType& unit) {
  auto it = listBanner.find(unit.adID);
  return it != listBanner.end() && it->second->Hide();
}

void AdmobController::HideBannerAll() {
  for (auto& [id, banner] : listBanner) banner->Hide();
}

bool AdmobController::CanShowBanner(const MyAdType& unit) {
  auto it = listBanner.find(unit.adID);
  // Reports the flag the banner object keeps about itself; the client is not asked.
  return it != listBanner.end() && it->second->_bannerState;
}

bool AdmobController::ReloadBanner(const MyAdType& unit, AdCallback onAdLoaded) {
  auto it = listBanner.find(unit.adID);
  return it != listBanner.end() && it->second->ReloadBanner(std::move(onAdLoaded));
}

// ----------------------------------------------------------- interstitials

void AdmobController::InitInterstitial(const MyAdType& unit) {
  auto inter = std::make_shared<MyAdmobInterstitial>(unit, *this);
  listInterstitial[unit.adID] = inter;
  inter->Init();
}

bool AdmobController::CanShowInterstitial(const MyAdType& unit) {
  SimpleLog::Log("Admob interstitial check can show:" + unit.adID);
  auto it = listInterstitial.find(unit.adID);
  if (it == listInterstitial.end()) return false;
  const bool can = it->second->CanShowInterstitial();
  SimpleLog::Log("Admob interstitial check can show : " + ToLogText(can) + " - " + unit.adID);
  return can;
}

bool AdmobController::ReloadInterstitial(const MyAdType& unit, AdCallback onAdLoaded) {
  auto it = listInterstitial.find(unit.adID);
  if (it == listInterstitial.end()) return false;
  // The unit's own outcome goes to onAdLoaded. The true returned below says only that the unit
  // exists and was asked, not that an ad was loaded.
  it->second->ReloadInterstitial(std::move(onAdLoaded), false);
  return true;
}

bool AdmobController::ShowInterstitial(const MyAdType& unit, AdCallback onFinish) {
  SimpleLog::Log("Admob show interstitial: " + unit.adID);
  // Copied rather than moved, because the same callback is still handed to the unit below. For an
  // unknown id it is stored, but not called from here.
  m_OnInterstitialFinish = onFinish;
  auto it = listInterstitial.find(unit.adID);
  if (it == listInterstitial.end()) return false;
  return it->second->ShowInterstitial(std::move(onFinish));
}

// --------------------------------------------------------- rewarded videos

void AdmobController::InitRewardAds(const MyAdType& unit) {
  auto reward = std::make_shared<MyAdmobReward>(unit, *this);
  listRewardedVideo[unit.adID] = reward;
  reward->Init();
}

bool AdmobController::CanShowRewardedVideo(const MyAdType& unit) {
  auto it = listRewardedVideo.find(unit.adID);
  return it != listRewardedVideo.end() && it->second->CanShowRewardedVideo();
}

bool AdmobController::ShowRewardedVideo(const MyAdType& unit, AdCallback onFinish) {
  SimpleLog::Log("Admob show reward: " + unit.adID);
  m_OnVideoFinish = onFinish;
  // Cleared before the lookup, so a reward flag left from an earlier video does not carry over
  // into this request, even when the id turns out to be unknown.
  REWARDED = false;
  auto it = listRewardedVideo.find(unit.adID);
  if (it == listRewardedVideo.end()) {
    if (onFinish) onFinish(false);
    return false;
  }
  it->second->ShowRewardedVideo(std::move(onFinish));
  return true;
}

bool AdmobController::ReloadRewardedVideo(const MyAdType& unit, AdCallback onAdLoaded) {
  SimpleLog::Log("Check reload admob: " + unit.adID);
  auto it = listRewardedVideo.find(unit.adID);
  if (it == listRewardedVideo.end()) {
    SimpleLog::Log("Check reload admob" + unit.adID + "null value");
    return false;
  }
  // Unlike the interstitial reload, the unit's own return value is passed on, so false can also
  // mean that a registered unit declined.
  return it->second->ReloadRewardedVideo(std::move(onAdLoaded), false);
}

}  // namespace ink
