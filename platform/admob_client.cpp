/*
 * Passes the calls of the ad objects on to the current AdSandbox and turns the sandbox's events
 * back into the handlers the game has registered. Each ad object gives its SandboxAdHandle itself
 * as the listener, then loads, shows and records through that handle; without a sandbox these
 * methods do nothing. Events take the opposite path: handlerFor picks the matching handler list
 * and returns it bound to its arguments, without running it.
 */
#include "platform/admob_client.h"

#include "engine/base/console.h"

namespace platform::admob {

namespace {

using Type = AdSandboxEvent::Type;

// Returns one callback that runs a and then b. An empty side is left out, because calling an empty
// std::function throws; if both are empty the result is empty too, the same value handlerFor gives
// for an event it ignores.
std::function<void()> both(std::function<void()> a, std::function<void()> b) {
  if (!a) return b;
  if (!b) return a;
  return [a = std::move(a), b = std::move(b)] {
    a();
    b();
  };
}

}  // namespace

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
  AdSandbox* sandbox = AdSandbox::Current();
  // Without a sandbox onComplete is dropped and never runs.
  if (!sandbox) return;
  std::function<void()> done;
  // An empty onComplete must leave done empty: wrapped in the lambda it would look callable and
  // throw when run.
  if (onComplete) done = [onComplete] { onComplete(InitializationStatus{}); };
  sandbox->startNetwork(AdNetwork::Admob, std::move(done));
}

void MobileAdsEventExecutor::ExecuteInUpdate(std::function<void()> action) {
  AdSandbox::ClientDispatcher::post(std::move(action));
}

// ------------------------------------------------------------------ banner

BannerView::BannerView(std::string adUnitId, AdSize, AdPosition)
    : unitId_(std::move(adUnitId)), ad_(AdSandbox::Current(), AdNetwork::Admob, AdKind::Banner, unitId_, this) {}

void BannerView::LoadAd(const AdRequest&) {
  if (AdSandbox* s = ad_.sandbox()) s->load(ad_.ad());
}

void BannerView::Show() {
  if (AdSandbox* s = ad_.sandbox()) s->showBanner(ad_.ad(), true);
}

void BannerView::Hide() {
  if (AdSandbox* s = ad_.sandbox()) s->showBanner(ad_.ad(), false);
}

void BannerView::Destroy() {
  // Recorded before the reset, while the handle still holds the ad. unitId_ is kept, so adUnitId()
  // still answers afterwards.
  if (AdSandbox* s = ad_.sandbox()) s->record(AdNetwork::Admob, unitId_, AdKind::Banner, "destroy");
  ad_.reset();
}

std::function<void()> BannerView::handlerFor(const AdSandboxEvent& e) {
  switch (e.type) {
    case Type::Loaded: return OnAdLoaded.bind();
    case Type::LoadFailed: return OnAdFailedToLoad.bind(e.message);
    // One tap raises two events, OnAdOpening first. The full-screen ads take OnAdOpening from
    // Opened instead.
    case Type::Clicked: return both(OnAdOpening.bind(), OnAdLeavingApplication.bind());
    default: return {};
  }
}

// ------------------------------------------------------------ interstitial

InterstitialAd::InterstitialAd(std::string adUnitId)
    : unitId_(std::move(adUnitId)),
      ad_(AdSandbox::Current(), AdNetwork::Admob, AdKind::Interstitial, unitId_, this) {}

void InterstitialAd::LoadAd(const AdRequest&) {
  if (AdSandbox* s = ad_.sandbox()) s->load(ad_.ad());
}

void InterstitialAd::Show() {
  if (AdSandbox* s = ad_.sandbox()) s->show(ad_.ad());
}

void InterstitialAd::Destroy() {
  if (AdSandbox* s = ad_.sandbox()) s->record(AdNetwork::Admob, unitId_, AdKind::Interstitial, "destroy");
  ad_.reset();
}

std::function<void()> InterstitialAd::handlerFor(const AdSandboxEvent& e) {
  switch (e.type) {
    case Type::Loaded: return OnAdLoaded.bind();
    case Type::LoadFailed: return OnAdFailedToLoad.bind(e.message);
    case Type::Opened: return OnAdOpening.bind();
    case Type::Closed: return OnAdClosed.bind();
    case Type::Clicked: return OnAdLeavingApplication.bind();
    default: return {};  // no failed-to-show event on this object
  }
}

// ---------------------------------------------------------------- rewarded

RewardedAd::RewardedAd(std::string adUnitId)
    : unitId_(std::move(adUnitId)), ad_(AdSandbox::Current(), AdNetwork::Admob, AdKind::Rewarded, unitId_, this) {}

void RewardedAd::LoadAd(const AdRequest&) {
  if (AdSandbox* s = ad_.sandbox()) s->load(ad_.ad());
}

void RewardedAd::Show() {
  if (AdSandbox* s = ad_.sandbox()) s->show(ad_.ad());
}

std::function<void()> RewardedAd::handlerFor(const AdSandboxEvent& e) {
  switch (e.type) {
    case Type::Loaded: return OnAdLoaded.bind();
    case Type::LoadFailed: return OnAdFailedToLoad.bind(e.message);
    case Type::Opened: return OnAdOpening.bind();
    case Type::ShowFailed: return OnAdFailedToShow.bind(e.message);
    // The event carries nothing into the reward: it is the default one, Amount 1 and Type
    // "reward".
    case Type::Rewarded: return OnUserEarnedReward.bind(Reward{});
    case Type::Closed: return OnAdClosed.bind();
    // Clicked ends here, as this object has no handler list for a tap.
    default: return {};
  }
}

}  // namespace platform::admob
