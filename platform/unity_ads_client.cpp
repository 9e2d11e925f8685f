/*
 * Turns the events of the ad sandbox into UnityAds listener calls and keeps placements supplied
 * with ads. Listeners, placements and the start-up flag live in a UnityState kept by the sandbox,
 * not in statics. The Advertisement calls reach a placement through placementOf, which makes it on
 * first use. The sandbox's events come back through Placement::handlerFor, which answers a closure
 * that calls the listeners and, after a show has ended or failed, queues the next load.
 */
#include "platform/unity_ads_client.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/base/console.h"
#include "platform/ad_sandbox.h"

namespace platform::unityads {

std::string_view toString(ShowResult result) {
  switch (result) {
    case ShowResult::Failed: return "Failed";
    case ShowResult::Skipped: return "Skipped";
    case ShowResult::Finished: return "Finished";
  }
  return "Failed";
}

namespace {

using Type = AdSandboxEvent::Type;
using Listeners = std::vector<std::shared_ptr<IUnityAdsListener>>;

// Declared ahead because UnityState holds placements by pointer, while the body of Placement in
// turn uses UnityState.
class Placement;

struct UnityState {
  Listeners listeners;
  // Held by pointer so that a Placement keeps its address: it passes `this` to its ad handle as
  // the listener.
  std::map<std::string, std::unique_ptr<Placement>, std::less<>> placements;
  bool initialized = false;
  std::string gameId;
  bool testMode = false;
};

// A kind in the unit settings wins over the id. The search is case-sensitive: "rewardedVideo" is
// rewarded, while "video" and "Reward" are interstitials.
AdKind kindOf(AdSandbox& sandbox, const std::string& placementId) {
  const AdUnitSettings& s = sandbox.unitSettings(AdNetwork::Unity, placementId);
  if (s.kind) return *s.kind;
  return placementId.find("reward") != std::string::npos ? AdKind::Rewarded : AdKind::Interstitial;
}

class Placement : public AdListener {
 public:
  // id_ must stay declared before ad_: members are built in that order, and both kindOf and the
  // handle read id_.
  Placement(AdSandbox& sandbox, std::string id)
      : id_(std::move(id)), ad_(&sandbox, AdNetwork::Unity, kindOf(sandbox, id_), id_, this) {}

  const SandboxAdHandle& ad() const { return ad_; }

  // Loads unless a load runs or an ad is ready.
  void ensureLoading() {
    AdSandbox* s = ad_.sandbox();
    const AdRef& ad = ad_.ad();
    if (!s || !ad) return;
    if (ad->state() == SandboxAd::State::Idle || ad->state() == SandboxAd::State::Failed ||
        ad->state() == SandboxAd::State::Shown) {
      s->load(ad);
    }
  }

  std::function<void()> handlerFor(const AdSandboxEvent& e) override {
    AdSandbox* s = ad_.sandbox();
    if (!s) return {};
    // A copy, which the closures below capture. It keeps the listeners alive until the closure is
    // done and lets a listener add or remove itself during a call without disturbing the loop. One
    // removed after this point can still get this event.
    Listeners listeners = s->clientState<UnityState>().listeners;
    // Stands before the exit for an empty listener list, so a placement reloads even when nobody
    // listens.
    if (e.type == Type::Closed || e.type == Type::ShowFailed) {
      // The next ad of this placement, as the client loads by itself.
      std::string id = id_;
      // The task carries the id and not `this`, and looks up both sandbox and placement again,
      // since either may be gone by the time it runs.
      s->after(0, [id] {
        if (AdSandbox* sb = AdSandbox::Find()) {
          auto& placements = sb->clientState<UnityState>().placements;
          if (auto it = placements.find(id); it != placements.end()) it->second->ensureLoading();
        }
      });
    }
    if (listeners.empty()) return {};
    const std::string id = id_;
    switch (e.type) {
      case Type::Loaded:
        return [listeners, id] {
          for (const auto& l : listeners) l->OnUnityAdsReady(id);
        };
      case Type::LoadFailed: {
        // The text names the placement because OnUnityAdsDidError has no parameter for it. It is
        // built now, so the closure does not depend on the event object. No reload is queued for a
        // failed load; the next IsReady starts one.
        const std::string message = "Placement " + id + " could not load: " + e.message;
        return [listeners, message] {
          for (const auto& l : listeners) l->OnUnityAdsDidError(message);
        };
      }
      case Type::Opened:
        return [listeners, id] {
          for (const auto& l : listeners) l->OnUnityAdsDidStart(id);
        };
      case Type::Closed: {
        const ShowResult r = e.watchedToEnd ? ShowResult::Finished : ShowResult::Skipped;
        return [listeners, id, r] {
          for (const auto& l : listeners) l->OnUnityAdsDidFinish(id, r);
        };
      }
      // Each listener hears the error first and then a finish with Failed, so code that waits for
      // OnUnityAdsDidFinish is also released by a failed show.
      case Type::ShowFailed: {
        const std::string message = "Placement " + id + " could not be shown: " + e.message;
        return [listeners, id, message] {
          for (const auto& l : listeners) {
            l->OnUnityAdsDidError(message);
            l->OnUnityAdsDidFinish(id, ShowResult::Failed);
          }
        };
      }
      default: return {};
    }
  }

 private:
  std::string id_;
  SandboxAdHandle ad_;
};

Placement& placementOf(AdSandbox& sandbox, const std::string& id) {
  auto& placements = sandbox.clientState<UnityState>().placements;
  auto it = placements.find(id);
  // Looked up first so that no second Placement, with an ad handle of its own, is built for a
  // known id. The returned reference stays good when more placements are added.
  if (it == placements.end()) it = placements.emplace(id, std::make_unique<Placement>(sandbox, id)).first;
  return *it->second;
}

}  // namespace

void Advertisement::Initialize(const std::string& gameId, bool testMode) {
  AdSandbox* sandbox = AdSandbox::Current();
  if (!sandbox) return;
  UnityState& state = sandbox->clientState<UnityState>();
  // An empty id leaves `initialized` false, so a later call with a proper id can still start the
  // client.
  if (gameId.empty()) {
    engine::console::warning("UnityAds: Initialize without a game id; the client does not start");
    sandbox->record(AdNetwork::Unity, "", std::nullopt, "init_failed", {{"error", "no game id"}});
    return;
  }
  // Further calls change nothing: the first game id and test mode stay.
  if (state.initialized) return;
  state.initialized = true;
  state.gameId = gameId;
  state.testMode = testMode;
  sandbox->record(AdNetwork::Unity, "", std::nullopt, "configure", {{"game_id", gameId}, {"test_mode", testMode}});
  sandbox->startNetwork(AdNetwork::Unity);
  for (const std::string& id : sandbox->settings().network(AdNetwork::Unity).placements) {
    placementOf(*sandbox, id).ensureLoading();
  }
}

bool Advertisement::isInitialized() {
  AdSandbox* sandbox = AdSandbox::Current();
  return sandbox && sandbox->clientState<UnityState>().initialized;
}

void Advertisement::AddListener(std::shared_ptr<IUnityAdsListener> listener) {
  AdSandbox* sandbox = AdSandbox::Current();
  if (!sandbox || !listener) return;
  Listeners& ls = sandbox->clientState<UnityState>().listeners;
  // Compares pointers, so a listener added twice is kept once and called once per event.
  if (std::find(ls.begin(), ls.end(), listener) == ls.end()) ls.push_back(std::move(listener));
}

void Advertisement::RemoveListener(const std::shared_ptr<IUnityAdsListener>& listener) {
  AdSandbox* sandbox = AdSandbox::Find();
  if (!sandbox) return;
  Listeners& ls = sandbox->clientState<UnityState>().listeners;
  // A listener that was never added is simply not found, and the list stays as it is.
  ls.erase(std::remove(ls.begin(), ls.end(), listener), ls.end());
}

bool Advertisement::IsReady(const std::string& placementId) {
  AdSandbox* sandbox = AdSandbox::Current();
  // Before Initialize this answers false without creating the placement or starting a load.
  if (!sandbox || placementId.empty() || !sandbox->clientState<UnityState>().initialized) return false;
  Placement& p = placementOf(*sandbox, placementId);
  if (p.ad().loaded()) return true;
  // A false answer also sees to it that a load is under way. Calling this every frame is fine, as
  // ensureLoading leaves a running load alone.
  p.ensureLoading();
  return false;
}

void Advertisement::Show(const std::string& placementId) {
  AdSandbox* sandbox = AdSandbox::Current();
  if (!sandbox || placementId.empty()) return;
  Placement& p = placementOf(*sandbox, placementId);
  // Readiness is not tested here. A show that cannot go ahead reaches the listeners as a
  // ShowFailed event through handlerFor.
  sandbox->show(p.ad().ad());
}

}  // namespace platform::unityads
