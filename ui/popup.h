#pragma once
// Popup: the base of the game's animated modal panels (the message box,
// the level-complete, offer-hint and settings popups, the shop stub).
//
//   class PopupSettings : public ink::Popup {
//    public:
//     void Show() override { /* fill the widgets */ Popup::Show(); }
//     void OnClickClose() { Hide(); }
//   };
//
// Template: the popup's object holds `popupBG`, a full-screen veil Image
// with raycastTarget on (it swallows the touches meant for what lies
// below while the popup is up), and `popup`, the panel Image, whose scale
// animates; the panel's buttons and texts are its children.
//
// Show(): activates the popup's object; the panel pops in from scale 0 to
// 1.2 in 0.2 s and settles at 1 in 0.1 s, while the veil fades from clear
// to black at alpha 150/255 in 0.5 s.
// Hide(forceDestroy): the panel swells to 1.2 in 0.1 s and shrinks to 0 in
// 0.1 s; then the object is deactivated (and destroyed with forceDestroy).
// The veil starts fading out with it and goes with the object.
// Every tween runs on unscaled real time (a paused game, time scale 0,
// animates its popups at full speed), with the tween library's default ease.
//
// Overlapping calls end in the state asked for last: a Show() during a
// hide stops the hide (its end will not deactivate the popup) and pops the
// panel in again; a Hide() during a show stops the show and shrinks from
// the panel's current scale; a Hide() during a hide lets the running one
// finish (a forceDestroy of the later call still applies). While hiding,
// the popup's buttons take no clicks (its CanvasGroup is not interactable),
// so a second tap on a closing popup's button does nothing; the veil keeps
// blocking touches until the popup is gone.
//
// When the component starts, every button on the popup's active
// descendants that has no SoundButton gets one (the click cue); buttons
// that are inactive then get none. Subclasses that extend the start step
// call Popup::start().

#include <string_view>

#include "engine/base/handle.h"
#include "engine/core/component.h"
#include "engine/tween/tween_service.h"

namespace engine {
class CanvasGroup;
class Image;
}  // namespace engine

namespace ink {

class Popup : public engine::Component {
 public:
  std::string_view typeName() const override { return "Popup"; }

  engine::Handle<engine::Image> popup;    // the panel; its scale is animated
  engine::Handle<engine::Image> popupBG;  // the full-screen veil; its colour is animated

  static constexpr float kVeilAlpha = 150.0f / 255.0f;
  static constexpr float kShowPop = 0.2f, kShowSettle = 0.1f, kVeilFade = 0.5f;
  static constexpr float kHideSwell = 0.1f, kHideShrink = 0.1f;

  enum class State { Hidden, Showing, Shown, Hiding };

  virtual void Show();
  void Hide() { Hide(false); }
  virtual void Hide(bool forceDestroy);
  virtual void AddSoundClickForButtons();

  // Hidden whenever the popup's object is inactive.
  State GetState() const;
  // Showing or shown.
  bool IsVisible() const { return GetState() == State::Showing || GetState() == State::Shown; }

 protected:
  void awake() override;
  void start() override;
  void onDisable() override;

 private:
  void KillTweens();
  void FinishHide();
  engine::CanvasGroup& Group();

  State m_State = State::Hidden;
  bool m_DestroyAtEnd = false;
  engine::TweenHandle m_PanelTween;
  engine::TweenHandle m_VeilTween;
};

}  // namespace ink
