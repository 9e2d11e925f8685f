#pragma once
// PopupMissionComplete: the level-complete popup. It celebrates the won
// level, offers the Next button after a pause, may show an interstitial
// and then starts the next level.
//
//   popup->Show(level);   // 0.5 s after the win (SceneMainGame)
//
// Show(gameLevel) (the level is not used), in order:
//   1. the Next button is hidden;
//   2. 2 s of real time later it comes back: scale m_FirstScaleBtnNext x
//      0.15, out to x 1.25 in 0.35 s and back to x 1 in 0.15 s; at the same
//      moment the celebration ends (the mascot plays "go_out" and its shadow
//      goes; the confetti burst is left to finish its flight, nothing more
//      is thrown) and the stamp (m_Stamp) pops in where the mascot stood;
//   3. the popup pops in (Popup::Show);
//   4. the celebration: the confetti's "burst" once, and the mascot's
//      "go_in" once followed by "clap" looping (each when present; the
//      stamp hidden, the mascot's shadow shown);
//   5. the cues: mission complete and clap; the in-game music stops;
//   6. SceneMainGame::LoadCacheAds().
// OnClickNext() (the Next button): the click cue, next_click
// (SceneMainGame::LogEvent), then whether an interstitial can show
// (AdUtils::CanShowInterstitial), and the button hides (no second press).
// With one: AdUtils::ShowInterstitial("level_complete", ..., false), and the
// next level comes when it reports its end, whatever the outcome; without:
// an interstitial reload is asked for and the next level comes at once. The
// next level: GameDataManager::NextLevel(), SceneMainGame::StartLevel()
// (which hides this popup), Hide().
//
// m_FirstScaleBtnNext is the Next button's x scale, read when the popup
// wakes and again when it starts. Template "Prefabs/UI/Game/PopupMissionComplete".
// Main thread only; the delayed entrance and the advert's answer are bound
// to this popup (nothing happens once it is gone).

#include <string_view>

#include "engine/base/handle.h"
#include "ui/popup.h"

namespace engine {
class Button;
class SceneObject;
class ComponentRegistry;
class SkeletonGraphic;
}  // namespace engine

namespace ink {

class GameLevelController;

class PopupMissionComplete : public Popup {
 public:
  static constexpr const char* PREFAB_PATH = "Prefabs/UI/Game/PopupMissionComplete";
  static constexpr float NEXT_DELAY = 2.0f;  // real seconds before Next is offered
  static constexpr const char* PLACE = "level_complete";

  std::string_view typeName() const override { return "PopupMissionComplete"; }

  engine::Handle<engine::SkeletonGraphic> m_AnimCongrats;    // "go_in", "clap", "go_out"; optional
  engine::Handle<engine::SkeletonGraphic> m_ParticeCongrats;  // the confetti's "burst"; optional
  engine::Handle<engine::Button> m_BtnNext;
  engine::Handle<engine::SceneObject> m_MascotShadow;  // optional
  engine::Handle<engine::SceneObject> m_Stamp;          // optional: what stays when the mascot leaves

  using Popup::Show;
  using Popup::Hide;
  void Show(GameLevelController* gameLevel);
  void OnClickNext();
  // True from a press of Next until the next level has started.
  bool IsGoingNext() const { return m_GoingNext; }
  float FirstScaleBtnNext() const { return m_FirstScaleBtnNext; }

 protected:
  void awake() override;
  void start() override;

 private:
  void ShowNextButton();
  void StartCelebration();
  void EndCelebration();
  void GoNext();
  float ReadNextScale() const;

  float m_FirstScaleBtnNext = 1;
  bool m_GoingNext = false;
  int m_Shows = 0;  // which Show a delayed entrance belongs to
};

void RegisterPopupMissionComplete(engine::ComponentRegistry& registry);

}  // namespace ink
