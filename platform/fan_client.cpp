/*
 * Turns sandbox ad events into calls of the handlers set on a banner, interstitial or rewarded ad
 * object. Loads and shows go to the sandbox through the object's ad handle; an event comes back
 * through handlerFor, which checks the registered scene object and then lets the subclass pick the
 * handler. The result is a function to run later, empty when there is nothing to call. Register an
 * owner before loading, or the load's events have nothing to come through.
 */
#include "platform/fan_client.h"

#include "engine/core/scene_object.h"

namespace platform::fan {

namespace {

using Type = AdSandboxEvent::Type;

std::function<void()> call(const std::function<void()>& handler) { return handler; }

// An unset handler must give an empty function: wrapped in a lambda it would look set and throw
// std::bad_function_call when run. Handler and text are captured by value, so the call does not
// depend on the event still being there.
std::function<void()> call(const std::function<void(const std::string&)>& handler, const std::string& text) {
  if (!handler) return {};
  return [handler, text] { handler(text); };
}

// With one side unset the other is returned alone, and with both unset the result is empty, so the
// lambda can call a and b unchecked.
std::function<void()> inOrder(std::function<void()> a, std::function<void()> b) {
  if (!a) return b;
  if (!b) return a;
  return [a = std::move(a), b = std::move(b)] {
    a();
    b();
  };
}

}  // namespace

// ad_ gets the member placementId_, since the parameter has been moved from by then; this relies
// on placementId_ being declared before ad_.
AdObject::AdObject(std::string placementId, AdKind kind)
    : placementId_(std::move(placementId)),
      kind_(kind),
      ad_(AdSandbox::Current(), AdNetwork::Fan, kind, placementId_, this) {}

void AdObject::Register(engine::SceneObject& owner) {
  owner_ = &owner;
  registered_ = true;
}

void AdObject::LoadAd() {
  if (AdSandbox* s = ad_.sandbox()) s->load(ad_.ad());
}

void AdObject::Dispose() {
  // Recorded before the reset, while the handle still gives the sandbox.
  if (AdSandbox* s = ad_.sandbox()) s->record(AdNetwork::Fan, placementId_, kind_, "dispose");
  ad_.reset();
}

std::function<void()> AdObject::handlerFor(const AdSandboxEvent& event) {
  if (!registered_ || !owner_) return {};  // nothing to deliver through
  return handlerForEvent(event);
}

// ------------------------------------------------------------------ banner

AdView::AdView(std::string placementId, AdSize) : AdObject(std::move(placementId), AdKind::Banner) {}

bool AdView::Show(AdPosition) {
  AdSandbox* s = ad_.sandbox();
  if (!s) return false;
  s->showBanner(ad_.ad(), true);
  return ad_.loaded();
}

std::function<void()> AdView::handlerForEvent(const AdSandboxEvent& e) {
  switch (e.type) {
    case Type::Loaded: return call(AdViewDidLoad);
    case Type::LoadFailed: return call(AdViewDidFailWithError, e.message);
    case Type::Opened: return call(AdViewWillLogImpression);
    case Type::Clicked: return call(AdViewDidClick);
    default: return {};
  }
}

// ------------------------------------------------------------ interstitial

InterstitialAd::InterstitialAd(std::string placementId) : AdObject(std::move(placementId), AdKind::Interstitial) {}

bool InterstitialAd::Show() {
  AdSandbox* s = ad_.sandbox();
  return s && s->show(ad_.ad()) == AdShowOutcome::Started;
}

std::function<void()> InterstitialAd::handlerForEvent(const AdSandboxEvent& e) {
  switch (e.type) {
    case Type::Loaded: return call(InterstitialAdDidLoad);
    case Type::LoadFailed: return call(InterstitialAdDidFailWithError, e.message);
    case Type::Opened: return call(InterstitialAdWillLogImpression);
    case Type::Clicked: return call(InterstitialAdDidClick);
    case Type::Closed: return call(InterstitialAdDidClose);
    default: return {};  // a failed show answers Show() with false
  }
}

// ---------------------------------------------------------------- rewarded

RewardedVideoAd::RewardedVideoAd(std::string placementId) : AdObject(std::move(placementId), AdKind::Rewarded) {}

bool RewardedVideoAd::Show() {
  AdSandbox* s = ad_.sandbox();
  return s && s->show(ad_.ad()) == AdShowOutcome::Started;
}

std::function<void()> RewardedVideoAd::handlerForEvent(const AdSandboxEvent& e) {
  switch (e.type) {
    case Type::Loaded: return call(RewardedVideoAdDidLoad);
    case Type::LoadFailed: return call(RewardedVideoAdDidFailWithError, e.message);
    case Type::Opened: return call(RewardedVideoAdWillLogImpression);
    case Type::Clicked: return call(RewardedVideoAdDidClick);
    // One sandbox event raises two handlers, completion before validation; if just one is set, it
    // is called by itself.
    case Type::Rewarded: return inOrder(call(RewardedVideoAdComplete), call(RewardedVideoAdDidSucceed));
    case Type::Closed: return call(RewardedVideoAdDidClose);
    default: return {};
  }
}

}  // namespace platform::fan
