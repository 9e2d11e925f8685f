#pragma once
// Stand-in of the Audience Network (FAN) client library, in the ad network
// sandbox (ad_sandbox.h). The unit id is the placement id.
//
//   auto ad = std::make_unique<fan::InterstitialAd>(placementId);
//   ad->Register(adapterObject);                 // events come through it
//   ad->InterstitialAdDidLoad = [] { ... };      // and the other handlers
//   ad->LoadAd();
//   if (!ad->Show()) { ... }                     // false: nothing shown
//   ad->Dispose();
//
// Events are delivered through the registered scene object: on the main
// thread in a frame step by default ("callback_thread" in the "fan"
// settings can move them to a worker thread), and not at all once that
// object is gone, the ad object is disposed, or when none was registered.
// Objects: main thread only.

#include <functional>
#include <string>

#include "engine/base/handle.h"
#include "platform/ad_sandbox.h"

namespace engine {
class SceneObject;
}

namespace platform::fan {

enum class AdSize { BANNER_HEIGHT_50 };
enum class AdPosition { BOTTOM };

// What the three kinds share.
class AdObject : public AdListener {
 public:
  ~AdObject() override = default;
  AdObject(const AdObject&) = delete;
  AdObject& operator=(const AdObject&) = delete;

  const std::string& placementId() const { return placementId_; }
  // The scene object through which the events come.
  void Register(engine::SceneObject& owner);
  void LoadAd();
  bool IsValid() const { return static_cast<bool>(ad_.sandbox()); }
  void Dispose();

 protected:
  AdObject(std::string placementId, AdKind kind);
  // The event's handler call, when the registered object still lives.
  virtual std::function<void()> handlerForEvent(const AdSandboxEvent& event) = 0;
  std::function<void()> handlerFor(const AdSandboxEvent& event) final;

  std::string placementId_;
  AdKind kind_;
  SandboxAdHandle ad_;
  engine::Handle<engine::SceneObject> owner_;
  bool registered_ = false;
};

class AdView : public AdObject {
 public:
  AdView(std::string placementId, AdSize size);

  // Shows the loaded view at the bottom of the safe area; false before it
  // has loaded or once it is disposed.
  bool Show(AdPosition position);

  std::function<void()> AdViewDidLoad;
  std::function<void(const std::string&)> AdViewDidFailWithError;
  std::function<void()> AdViewWillLogImpression;
  std::function<void()> AdViewDidClick;

 protected:
  std::function<void()> handlerForEvent(const AdSandboxEvent& event) override;
};

class InterstitialAd : public AdObject {
 public:
  explicit InterstitialAd(std::string placementId);

  // Answers whether the ad went on screen (false: not loaded, another ad is
  // up, or the sandbox fails the show).
  bool Show();

  std::function<void()> InterstitialAdDidLoad;
  std::function<void(const std::string&)> InterstitialAdDidFailWithError;
  std::function<void()> InterstitialAdWillLogImpression;
  std::function<void()> InterstitialAdDidClick;
  std::function<void()> InterstitialAdDidClose;

 protected:
  std::function<void()> handlerForEvent(const AdSandboxEvent& event) override;
};

class RewardedVideoAd : public AdObject {
 public:
  explicit RewardedVideoAd(std::string placementId);

  bool Show();

  std::function<void()> RewardedVideoAdDidLoad;
  std::function<void(const std::string&)> RewardedVideoAdDidFailWithError;
  std::function<void()> RewardedVideoAdWillLogImpression;
  std::function<void()> RewardedVideoAdDidClick;
  // The video ran to its end (the reward), then the reward was validated.
  std::function<void()> RewardedVideoAdComplete;
  std::function<void()> RewardedVideoAdDidSucceed;
  // The reward's validation failed (the sandbox validates every reward).
  std::function<void()> RewardedVideoAdDidFail;
  std::function<void()> RewardedVideoAdDidClose;

 protected:
  std::function<void()> handlerForEvent(const AdSandboxEvent& event) override;
};

}  // namespace platform::fan
