#pragma once
// Stand-in of the UnityAds client library, in the ad network sandbox
// (ad_sandbox.h). The client loads placements by itself:
//
//   unityads::Advertisement::AddListener(listener);      // a shared IUnityAdsListener
//   unityads::Advertisement::Initialize(gameId, testMode);
//   if (unityads::Advertisement::IsReady("rewardedVideo")) unityads::Advertisement::Show("rewardedVideo");
//
// Placements. Once the client is started it loads the placements of the
// sandbox's "unity.placements" list, and every placement the game names
// (IsReady or Show) from then on; a placement that failed to load is
// loaded again the next time it is named, and one that was shown loads its
// next ad at once. Each fill raises OnUnityAdsReady, each failed load
// OnUnityAdsDidError. A placement serves rewarded videos when its id
// contains "reward" (or its unit settings say "kind": "rewarded"),
// interstitials otherwise.
//
// Shows. Show() of a placement that is not ready, or that the sandbox
// fails, finishes at once with ShowResult::Failed (and an error); otherwise
// OnUnityAdsDidStart when it is on screen and OnUnityAdsDidFinish when it is
// closed: Finished when the video ran to its end, Skipped before.
//
// Listeners are called on the main thread in a frame step by default
// ("callback_thread" in the "unity" settings can move them to a worker).
// Everything else: main thread only.

#include <memory>
#include <string>
#include <string_view>

namespace platform::unityads {

enum class ShowResult { Failed, Skipped, Finished };
// "Failed", "Skipped", "Finished"
std::string_view toString(ShowResult result);

class IUnityAdsListener {
 public:
  virtual ~IUnityAdsListener() = default;
  virtual void OnUnityAdsReady(const std::string& placementId) = 0;
  virtual void OnUnityAdsDidError(const std::string& message) = 0;
  virtual void OnUnityAdsDidStart(const std::string& placementId) = 0;
  virtual void OnUnityAdsDidFinish(const std::string& placementId, ShowResult result) = 0;
};

class Advertisement {
 public:
  static void Initialize(const std::string& gameId, bool testMode);
  static bool isInitialized();
  // The client keeps the listener (a shared copy) until it is removed.
  static void AddListener(std::shared_ptr<IUnityAdsListener> listener);
  static void RemoveListener(const std::shared_ptr<IUnityAdsListener>& listener);
  static bool IsReady(const std::string& placementId);
  static void Show(const std::string& placementId);
};

}  // namespace platform::unityads
