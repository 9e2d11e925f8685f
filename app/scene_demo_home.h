#pragma once
// SceneDemoHome: the controller of "DemoHome", a panel of buttons for every
// advert operation of AdUtils and for event tracking.
//
// Fields (set in the scene): the show buttons m_BtnShowRewardedVideo and
// m_BtnShowInterstitial, interactable only while an advert of that kind is
// ready; the reload buttons' objects m_BtnReloadRewardedVideo and
// m_BtnReloadInterstitial, shown only while none is ready and none is
// loading; the loading indicators m_IcLoadingRewardedVideo and
// m_IcLoadingInterstitial; `toggle`, bound to the stored "show_banner".
// Besides those, m_LbStatus (the line naming the last thing that happened,
// the same text the SimpleLog line has) and m_LbMediation (which mediation
// path serves the adverts) may be set.
//
// When it starts: the toggle shows "show_banner" (default 1) > 0 without
// raising its change event; both indicators hidden; each show button
// interactable by AdUtils::CanShow...; the reload-start handlers set on
// AdUtils (m_OnStartReloadRewarded, m_OnStartReloadInterstitial: at the
// start of every reload request from anywhere, that kind's indicator shows
// and its reload button hides); then an interstitial reload, a rewarded
// reload and ClickShowBanner().
//
// A reload (ours or anyone's) shows the kind's indicator and hides its
// reload button; every answer to our reload (one request may be answered
// several times) asks "can show" again, logs "Reload interstitial: <ready>"
// or "Reload rewarded video: <ready>", hides the indicator, shows the reload
// button only if not ready and makes the show button interactable only if
// ready. A reload that gets no answer within DEMO_RELOAD_WAIT_SECONDS real
// seconds is treated the same way (without the log line), so the indicator
// never spins for ever.
//
// The button operations are the scene's own (bound by object name when it
// starts: BtnShowRewarded, BtnReloadRewarded, BtnShowInterstitial,
// BtnReloadInterstitial, BtnShowBanner, BtnHideBanner, BtnTrackEvent,
// BtnTrackUserProperty, BtnPlayGame; the toggle's value change calls
// ClickToggle). The toggle's value is read at the next start-up only.
//
// When destroyed it removes the reload-start handlers from AdUtils. Every
// callback it hands out holds a handle of it and does nothing once it is
// gone.

#include <string>
#include <string_view>

#include "app/scene_config.h"
#include "engine/base/handle.h"

namespace engine {
class Button;
class ComponentRegistry;
class SceneObject;
class Text;
class Toggle;
}  // namespace engine

namespace ink {

class SceneDemoHome : public MyScene {
 public:
  std::string_view typeName() const override { return "SceneDemoHome"; }

  engine::Handle<engine::Button> m_BtnShowRewardedVideo;
  engine::Handle<engine::Button> m_BtnShowInterstitial;
  engine::Handle<engine::SceneObject> m_BtnReloadRewardedVideo;
  engine::Handle<engine::SceneObject> m_BtnReloadInterstitial;
  engine::Handle<engine::SceneObject> m_IcLoadingRewardedVideo;
  engine::Handle<engine::SceneObject> m_IcLoadingInterstitial;
  engine::Handle<engine::Toggle> toggle;
  engine::Handle<engine::Text> m_LbStatus;
  engine::Handle<engine::Text> m_LbMediation;

  // ---- bound to the scene's buttons ----
  void OnClickPlayGame();
  void ClickReloadRewardedVideo();
  void ClickShowRewarded();
  void ClickReloadInterstitial();
  void ClickShowInterstitial();
  void ClickShowBanner();
  void ClickHideBanner();
  void ClickTrackEvent();
  void ClickTrackUserProperty();
  void ClickToggle(bool isOn);

  // The status line's text.
  std::string Status() const;

 protected:
  void start() override;
  void onDestroy() override;

 private:
  enum class Kind { Rewarded, Interstitial };

  void PrepareAds();
  void Reload(Kind kind);
  void OnReloadStart(Kind kind);
  // An answer to our reload (logged) or the end of the wait for one.
  void OnReloaded(Kind kind, bool answered);
  void SetStatus(const std::string& text);
  engine::SceneObject* Find(std::string_view name) const;

  static const char* WaitTimer(Kind kind);
  engine::SceneObject* Indicator(Kind kind) const;
  engine::SceneObject* ReloadButton(Kind kind) const;
  engine::Button* ShowButton(Kind kind) const;
  static bool CanShow(Kind kind);

  bool m_HandlersSet = false;
};

void RegisterSceneDemoHome(engine::ComponentRegistry& registry);

}  // namespace ink
