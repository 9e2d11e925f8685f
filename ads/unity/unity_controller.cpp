/*
 * Joins the mediation's calls to the UnityAds client and carries the client's events back. A show
 * request passes a readiness check, starts an AdShow with the requester's callback, and is then
 * handed to the client by placement id. Events return through Listener, which posts them to the
 * controller's handlers on the main thread. The load and finish callbacks are shared by all
 * placements, so the handlers use a placement id for the log at most.
 */
#include "ads/unity/unity_controller.h"

#include "analytics/build_configs.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "utils/constants.h"
#include "utils/simple_log.h"

namespace ink {

namespace unityads = platform::unityads;

namespace {

// The controller's listener as the client holds it: it may be called on any
// thread and only carries the event to the main thread.
class Listener : public unityads::IUnityAdsListener {
 public:
  explicit Listener(UnityController& owner) : hop_(owner), owner_(&owner) {}

  // The lambda copies the placement id and the handle, as it may run after this call has returned,
  // when the client's string can be gone. The handle is looked up again there, so an event that
  // outlives the controller finds null and does nothing.
  void OnUnityAdsReady(const std::string& placementId) override {
    hop_([o = owner_, placementId] { if (auto* c = o.get()) c->OnUnityAdsReady(placementId); });
  }
  void OnUnityAdsDidError(const std::string& message) override {
    hop_([o = owner_, message] { if (auto* c = o.get()) c->OnUnityAdsDidError(message); });
  }
  void OnUnityAdsDidStart(const std::string& placementId) override {
    hop_([o = owner_, placementId] { if (auto* c = o.get()) c->OnUnityAdsDidStart(placementId); });
  }
  void OnUnityAdsDidFinish(const std::string& placementId, unityads::ShowResult result) override {
    hop_([o = owner_, placementId, result] {
      if (auto* c = o.get()) c->OnUnityAdsDidFinish(placementId, result);
    });
  }

 private:
  MainThreadHop hop_;                     // drops the event once the controller is gone
  engine::Handle<UnityController> owner_;  // read on the main thread only
};

}  // namespace

UnityController* UnityController::getInstance() {
  if (UnityController* live = instance.get()) return live;
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  if (auto* found = world->findObjectOfType<UnityController>()) return found;
  return &world->createObject("UnityAds").addComponent<UnityController>();
}

void UnityController::awake() {
  // A second component finds a live instance that is not itself and destroys its whole object,
  // leaving instance untouched; onEnable tests the same handle, so the duplicate does not register
  // a listener beside the first.
  if (UnityController* live = instance.get(); live && live != this) {
    world().destroy(gameObject());
    return;
  }
  instance = this;
  world().dontDestroyOnLoad(gameObject());
}

void UnityController::onEnable() {
  if (instance.get() != this) return;
  // Made once and kept across disable and enable, so that RemoveListener is given the same object
  // that AddListener got.
  if (!listener_) listener_ = std::make_shared<Listener>(*this);
  unityads::Advertisement::AddListener(listener_);
}

void UnityController::onDisable() {
  if (listener_) unityads::Advertisement::RemoveListener(listener_);
}

void UnityController::onApplicationFocus(bool focused) {
  if (focused) shows_.AppResumed();
  else shows_.AppCovered();
}

void UnityController::InitSDK() {
  getInstance();  // listening before the first placement is ready
  unityads::Advertisement::Initialize(BuildConstants::UNITY_GAME_ID_ANDROID(), Constants::TEST_MODE);
}

bool UnityController::CanShowRewardedVideo(const MyAdType& unit) {
  return unityads::Advertisement::IsReady(unit.adID);
}

bool UnityController::CanShowInterstitial(const MyAdType& unit) {
  const bool ready = unityads::Advertisement::IsReady(unit.adID);
  if (ready) SimpleLog::Log("Can show interstitial unity", unit.adID);
  return ready;
}

bool UnityController::ShowRewardedVideo(const MyAdType& unit, ink::AdCallback onFinish) {
  // Readiness is asked again because it can change after CanShowRewardedVideo; on false the
  // callback is dropped uncalled, and the return value is the only answer.
  if (!unityads::Advertisement::IsReady(unit.adID)) return false;
  SimpleLog::Log("Ads Manager show rewarded Unity: " + unit.adID);
  ShowUnityRewardVideo(unit, std::move(onFinish));
  return true;
}

bool UnityController::ShowInterstitial(const MyAdType& unit, ink::AdCallback onFinish) {
  if (!unityads::Advertisement::IsReady(unit.adID)) return false;
  ShowUnityInterstitial(unit, std::move(onFinish));
  SimpleLog::Log("Ads Manager show interstitial Unity: " + unit.adID);
  return true;
}

void UnityController::ShowUnityInterstitial(const MyAdType& unit, ink::AdCallback onFinish) {
  ShowPlacement(unit, false, std::move(onFinish));
}

void UnityController::ShowUnityRewardVideo(const MyAdType& unit, ink::AdCallback onFinish) {
  ShowPlacement(unit, true, std::move(onFinish));
}

void UnityController::ShowPlacement(const MyAdType& unit, bool rewarded, ink::AdCallback onFinish) {
  show_ = AdShow::Start(*this, std::string("unity ") + (rewarded ? "rewarded " : "interstitial ") + unit.adID,
                        rewarded, std::move(onFinish));
  shows_.Add(show_);
  // The stored callback holds the show weakly, so it does not extend the show's life: a finish
  // event that comes after the show has been released finds nothing to lock and is ignored.
  std::weak_ptr<AdShow> show = show_;
  AdCallback = [show](bool result) {
    if (auto s = show.lock()) s->Finish(result);
  };
  unityads::Advertisement::Show(unit.adID);  // may finish (failed) at once
}

bool UnityController::ReloadRewardedVideo(const MyAdType&, ink::AdCallback onAdLoaded) {
  // True means that the request was accepted, not that an ad is loaded; the callback stays set
  // after it has been called, so it can answer several events until the next reload replaces it.
  m_OnVideoLoaded = std::move(onAdLoaded);
  return true;
}

bool UnityController::ReloadInterstitial(const MyAdType&, ink::AdCallback onAdLoaded) {
  m_OnInterstitialLoaded = std::move(onAdLoaded);
  return true;
}

void UnityController::OnUnityAdsReady(const std::string&) {
  SimpleLog::Log("Unity ads ready");
  if (m_OnVideoLoaded) m_OnVideoLoaded(true);
  if (m_OnInterstitialLoaded) m_OnInterstitialLoaded(true);
}

void UnityController::OnUnityAdsDidError(const std::string& message) {
  SimpleLog::Log("Unity ads error " + message);
  if (m_OnVideoLoaded) m_OnVideoLoaded(false);
  if (m_OnInterstitialLoaded) m_OnInterstitialLoaded(false);
}

void UnityController::OnUnityAdsDidStart(const std::string& placementId) {
  SimpleLog::Log("Unity ads start " + placementId);
  if (show_) show_->Presented();
}

void UnityController::OnUnityAdsDidFinish(const std::string& placementId, unityads::ShowResult result) {
  SimpleLog::Log("Unity ads finish " + placementId);
  // Empty until the first show, so a finish event that arrives earlier is only logged.
  if (!AdCallback) return;
  // A skipped video counts as finished, rewarded videos included.
  AdCallback(result != unityads::ShowResult::Failed);
}

}  // namespace ink
