#pragma once
// SceneMainGame: the controller of the "MainGame" scene, where all play
// happens, one level at a time.
//
//   SceneMainGame* game = SceneMainGame::getInstance();
//   game->StartLevel();              // the level GameDataManager::m_CurLevel names
//
// A level, in order (StartLevel):
//   1. the level state is reset (no hint, not won, no strokes, no time), the
//      hand, the hint tutorial's overlay and shade hidden, the settings
//      button shown;
//   2. LoadLevel: the previous level goes; the asset is the level table's
//      for m_CurLevel, or, for a number past Constants::MAX_LEVEL (115), the
//      next entry of GameDataManager's shuffled list (logged as random_lv).
//      A missing asset is replaced by shuffled ones too, at most 2 x 115
//      tries; each missing asset is reported on the engine console ("level
//      asset Levels/LV_n is missing"). When none loads the player gets a
//      message (PopupMessage) instead of a level, and strokes are not judged.
//      The instance gets OnLevelComplete as its completion hook, its names
//      (UpdateUI) and the label "LEVEL {0}" (localised "level_title");
//   3. the level starts; the level-complete popup is hidden, the hint button
//      shown, the stroke component's object active, the caption hidden;
//   4. the in-game music plays;
//   5. the play tutorial (level 1 until "finish_tut_play"), else the hint
//      tutorial (level 2 until "finish_tut_hint": tut_hint_start, the overlay
//      1.5 s of real time later), else on level 3 a free hint at once;
//   6. the hint button idles; its focus is scheduled 10 s (game time) later;
//   7. LoadCacheAds (banner, interstitial and rewarded video reloads);
//   8. the clock of the level starts and lv_start is logged.
//
// Strokes: each point the stroke adds goes to the level (CheckDrawPos). A
// lifted stroke is accepted when its counted length is at most
// m_Length x GameConfig::CF_PATH_LENGTH_MAX and it touched every hint
// point: the level plays its end and, a frame later, calls OnLevelComplete.
// Otherwise it is rejected: the points are reset, the failure cue plays,
// draw_fail is logged; from the third failure on the hint button's "focus"
// follows 0.15 s later, and the first failure on level 2 shows the hint
// tutorial at once. The stroke is erased either way.
//
// Hints: the hint button gives a free hint while a hint is in use or the
// hint tutorial applies (tut_hint_click, overlay hidden); otherwise it asks
// for a rewarded video ("hint_by_ads") under the loading popup; hint_click,
// then hint_success (the hint shows) or hint_fail, and when no video can be
// shown at all hint_fail_no_video and the message "No video available now!".
// A hint reveals the level's points and loops the hand's demonstration
// through them (a tween sequence with the hand object's identity as id)
// until the level is won.
//
// Winning (OnLevelComplete, once per level): points, caption, hand and
// overlay hidden, the stroke component deactivated, the hint button hidden,
// a finished tutorial stored (tut_play_end / tut_hint_end), the progress
// stored and lv_complete logged (GameDataManager::OnLevelComplete); the
// level-complete popup opens 0.5 s (real time) later. Its Next button calls
// GameDataManager::NextLevel and StartLevel.
//
// Events (LogEvent) carry, in this order: lv_cur, lv_unlock, lv_max,
// count_draw (integers), time_in_level (float seconds), use_hint (0 or 1).
// Time in level counts real time while the app is in the foreground: a
// pause adds the time so far, the resume restarts the clock.
//
// Set-up: the first SceneMainGame to wake is Instance (until it is
// destroyed with its scene); a later one destroys its own object. It finds
// the scene's DrawingPhysics2D when m_Drawer is empty, and makes each popup
// whose field is empty from its template (PopupMissionComplete::PREFAB_PATH,
// ...), in the current scene. When it starts it gives the scene's buttons
// the click cue (MyScene; the settings and shop buttons play it themselves),
// hides m_LbDebug and starts the level.
//
// The delayed calls of every timed step above are bound to this
// controller and never cancelled: a focus scheduled in one level may fire in
// the next, and then obeys the same conditions. Main thread only.

#include <cstdint>
#include <string_view>

#include "analytics/game_log.h"
#include "app/scene_config.h"
#include "engine/base/handle.h"
#include "engine/base/math.h"
#include "utils/constants.h"

namespace engine {
class Button;
class ComponentRegistry;
class SceneObject;
class SkeletonGraphic;
class Text;
}  // namespace engine

namespace ink {

class DrawingPhysics2D;
class GameLevelController;
class PopupMissionComplete;
class PopupOfferHint;
class PopupSetting;
class PopupShop;

class SceneMainGame : public MyScene {
 public:
  std::string_view typeName() const override { return "SceneMainGame"; }

  static constexpr const char* ANIM_HINT_IDLE = "idle";
  static constexpr const char* ANIM_HINT_FOCUS = "focus";
  static constexpr float HINT_MIX = 0.15f;  // seconds between the hint button's two loops
  // Random picks tried for a level asset that does not load: a whole
  // shuffled pass from any cursor.
  static constexpr int MAX_LEVEL_TRIES = 2 * Constants::MAX_LEVEL;

  static inline engine::Handle<SceneMainGame> Instance;

  engine::Handle<engine::Text> m_LbLevel;
  engine::Handle<engine::Text> m_LbDebug;
  engine::Handle<engine::Text> m_LbTutorial;
  engine::Handle<DrawingPhysics2D> m_Drawer;
  engine::Handle<engine::Button> m_BtnHint;
  engine::Handle<engine::Button> m_BtnSetting;
  engine::Handle<engine::SceneObject> m_ObjTutPlay;
  engine::Handle<engine::SceneObject> m_ObjTutUseHint;
  engine::Handle<engine::SceneObject> m_ObjTutShadow;
  engine::Handle<engine::SkeletonGraphic> m_AnimBtnHint;
  engine::Handle<PopupSetting> m_PopupSetting;
  engine::Handle<PopupShop> m_PopupShop;
  engine::Handle<PopupMissionComplete> m_PopupMissionComplete;
  engine::Handle<PopupOfferHint> m_PopupOfferHint;  // never opened by this controller
  bool DESIGN_LEVEL = false;  // set false at every level load; read by no rule
  bool USING_HINT = false;
  bool IS_END_LEVEL = false;
  int32_t m_CountDraw = 0;
  int32_t m_CountDrawFail = 0;
  engine::Handle<GameLevelController> m_CurLevelController;
  float m_TimeLog = 0;
  float m_TimeInLevel = 0;
  // The shop button (bound to OnClickShop); optional.
  engine::Handle<engine::Button> m_BtnShop;

  // Instance, else one found in the loaded scenes (inactive ones too); null
  // when there is none.
  static SceneMainGame* getInstance();

  void StartLevel();
  void LoadLevel();
  // The level label: "LEVEL {0}" with the current level number.
  void UpdateUI();
  void OnLevelComplete();
  void LogEvent(GameLog::Events eventName);
  void LoadCacheAds();
  void LogTime();
  float CalcTimePlayLevel();
  void OnClickSetting();
  void OnClickShop();
  void OnClickUserHintByAds();

  void ShowHint();
  void AnimHintIdle();
  void AnimHintFocus();
  void ShowTutorial_UseHint();
  void HideTutorial_UseHint();
  void HideTutorial_Play();
  // The play tutorial applies: level 1 while "finish_tut_play" is unset.
  bool IsTutPlay() const;
  // The hint tutorial applies: level 2 while "finish_tut_hint" is unset.
  bool IsTutUseHint() const;
  int CurrentLevel() const;

  void AddSoundClickForButtons() override;

 protected:
  void awake() override;
  void start() override;
  void onApplicationPause(bool paused) override;

 private:
  void OnDrawEnd();
  void OnDrawLine(engine::Vec2 point);
  void CheckLevelComplete();
  void RunTutorialPlay();
  void StartHandDemo();
  void OnHintVideoResult(bool success);
  void MakeMissingPopups();
  void Bind(const engine::Handle<engine::Button>& button, void (SceneMainGame::*action)());
  // Loads level asset n, or another from the shuffled list when it is
  // missing; none (reported) when no asset loads.
  bool InstantiateLevel(int assetNumber);
  float Now() const;

  bool m_Judged = false;  // the winning stroke of this level was accepted
};

void RegisterSceneMainGame(engine::ComponentRegistry& registry);

}  // namespace ink
