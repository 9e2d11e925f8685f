/*
 * Calls on AppLovin find the current AdSandbox and the AppLovinState kept in it, and pass loads
 * and shows on to one ClientAd per ad kind. Events travel the other way: ClientAd::handlerFor
 * turns each into a text, looks up the registered scene object and returns a closure that hands
 * the text to its handler. Without a current sandbox the calls do nothing and the ready checks
 * answer false.
 */
#include "platform/applovin_client.h"

#include <memory>

#include "engine/base/console.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "platform/ad_sandbox.h"

namespace platform::applovin {

namespace {

using Type = AdSandboxEvent::Type;

class ClientAd;

// Lives in the sandbox's client state rather than in a global. The two ad slots stay empty until
// adOf() fills them.
struct AppLovinState {
  std::string receiverName;
  std::string sdkKey;
  bool started = false;
  std::unique_ptr<ClientAd> rewarded;
  std::unique_ptr<ClientAd> interstitial;
};

class ClientAd : public AdListener {
 public:
  ClientAd(AdSandbox& sandbox, AdKind kind)
      : kind_(kind),
        ad_(&sandbox, AdNetwork::AppLovin, kind,
            kind == AdKind::Rewarded ? AppLovin::REWARDED_UNIT : AppLovin::INTERSTITIAL_UNIT, this) {}

  const SandboxAdHandle& ad() const { return ad_; }

  // Decides at event time who gets the text. An empty function means that nothing is delivered: no
  // sandbox, no text for this event, no receiver or no handler.
  std::function<void()> handlerFor(const AdSandboxEvent& e) override {
    AdSandbox* s = ad_.sandbox();
    if (!s) return {};
    const bool rewarded = kind_ == AdKind::Rewarded;
    std::string text;
    switch (e.type) {
      case Type::Loaded: text = rewarded ? "LOADEDREWARDED" : "LOADEDINTER"; break;
      case Type::LoadFailed: text = rewarded ? "LOADREWARDEDFAILED" : "LOADINTERFAILED"; break;
      case Type::Opened: text = rewarded ? "DISPLAYEDREWARDED" : "DISPLAYEDINTER"; break;
      // An interstitial has no reward text; the empty string makes the check below drop the event.
      case Type::Rewarded: text = rewarded ? "REWARDAPPROVEDINFO" : ""; break;
      case Type::Closed: text = rewarded ? "HIDDENREWARDED" : "HIDDENINTER"; break;
      case Type::ShowFailed: text = rewarded ? "DISPLAYFAILEDREWARDED" : "DISPLAYFAILEDINTER"; break;
      case Type::Clicked: text = rewarded ? "CLICKEDREWARDED" : "CLICKEDINTER"; break;
    }
    if (text.empty()) return {};
    // An Opened interstitial with show 2 gives "DISPLAYEDINTER:2"; with show 0 the text stays
    // without a suffix.
    if (e.show > 0) {  // which show it belongs to
      text.push_back(':');
      text.append(std::to_string(e.show));
    }
    const std::string& name = s->clientState<AppLovinState>().receiverName;
    if (name.empty()) return {};
    engine::SceneObject* object = s->world().find(name);
    if (!object) return {};
    EventReceiver* receiver = nullptr;
    // Takes the first live component that implements EventReceiver; one already destroyed can
    // still be in the list and must be passed over.
    for (const auto& c : object->components()) {
      if (c->destroyed()) continue;
      if ((receiver = dynamic_cast<EventReceiver*>(c.get()))) break;
    }
    if (!receiver) return {};
    auto handler = receiver->AppLovinEventHandler();
    if (!handler) return {};
    // Holds copies of the handler and the text, so running it later needs neither this ClientAd
    // nor the event.
    return [handler, text] { handler(text); };
  }

 private:
  AdKind kind_;
  SandboxAdHandle ad_;
};

AppLovinState* state() {
  AdSandbox* s = AdSandbox::Current();
  return s ? &s->clientState<AppLovinState>() : nullptr;
}

// Makes the ad on first use, even when the caller only asks whether it is ready. Null means there
// is no current sandbox.
ClientAd* adOf(AdKind kind) {
  AdSandbox* s = AdSandbox::Current();
  if (!s) return nullptr;
  AppLovinState& st = s->clientState<AppLovinState>();
  std::unique_ptr<ClientAd>& slot = kind == AdKind::Rewarded ? st.rewarded : st.interstitial;
  if (!slot) slot = std::make_unique<ClientAd>(*s, kind);
  return slot.get();
}

void loadOf(AdKind kind) {
  ClientAd* ad = adOf(kind);
  AdSandbox* s = ad ? ad->ad().sandbox() : nullptr;
  if (!s) return;
  const AdRef& ref = ad->ad().ad();
  // A shown ad is gone; the next one is loaded in its place.
  s->load(ref);
}

void showOf(AdKind kind) {
  ClientAd* ad = adOf(kind);
  if (AdSandbox* s = ad ? ad->ad().sandbox() : nullptr) s->show(ad->ad().ad());
}

}  // namespace

void AppLovin::SetUnityAdListener(const std::string& gameObjectName) {
  if (AppLovinState* st = state()) st->receiverName = gameObjectName;
}

void AppLovin::SetSdkKey(const std::string& key) {
  if (AppLovinState* st = state()) st->sdkKey = key;
}

void AppLovin::InitializeSdk() {
  AdSandbox* s = AdSandbox::Current();
  if (!s) return;
  AppLovinState& st = s->clientState<AppLovinState>();
  // Returns with started still false, so a later call can start the client once a key is set.
  if (st.sdkKey.empty()) {
    engine::console::warning("AppLovin: InitializeSdk without an SDK key; the client does not start");
    s->record(AdNetwork::AppLovin, "", std::nullopt, "init_failed", {{"error", "no SDK key"}});
    return;
  }
  // The network is started once per sandbox state; repeated calls end here.
  if (st.started) return;
  st.started = true;
  s->startNetwork(AdNetwork::AppLovin);
}

void AppLovin::LoadRewardedInterstitial() { loadOf(AdKind::Rewarded); }

bool AppLovin::IsIncentInterstitialReady() {
  ClientAd* ad = adOf(AdKind::Rewarded);
  return ad && ad->ad().loaded();
}

void AppLovin::ShowRewardedInterstitial() { showOf(AdKind::Rewarded); }

void AppLovin::PreloadInterstitial() { loadOf(AdKind::Interstitial); }

bool AppLovin::HasPreloadedInterstitial() {
  ClientAd* ad = adOf(AdKind::Interstitial);
  return ad && ad->ad().loaded();
}

void AppLovin::ShowInterstitial() { showOf(AdKind::Interstitial); }

}  // namespace platform::applovin
