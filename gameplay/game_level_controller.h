#pragma once
// GameLevelController: the root component of a level asset ("Levels/LV_<n>",
// see ResourceManager::LoadLevel). Under the root lie the parent of the
// hint points (m_HintPointsParent), the picture shown while the level is
// unsolved (m_ObjShowBefore) and the one shown once it is solved
// (m_ObjShowAfter), each with a SkeletonAnimation somewhere in its tree,
// and optionally a success icon of its own.
//
// Play, as the game session drives it (main thread):
//
//   SceneObject* lv = world.instantiate(*ResourceManager::LoadLevel(n));
//   auto* level = lv->getComponent<GameLevelController>();
//   level->OnLevelComplete = [] { /* the session's completion handler */ };
//   level->UpdateUI();                       // object names
//   level->StartLevel();                     // hint points, reference length, "before"
//   ... level->CheckDrawPos(p) for every point the stroke adds ...
//   on lift: if (stroke <= level->m_Length * GameConfig::CF_PATH_LENGTH_MAX
//                && level->CheckIsDrawAllHintPoints()) level->EndLevel();
//            else level->ResetHintPointState();
//
// StartLevel rebuilds the hint points from m_Level.m_ListHintPos (instances
// of the hint point template, named "hint_point_<k>", under
// m_HintPointsParent), replaces the level's own success icon by an
// instance of the shared one at m_Level.m_IconSuccessPos, computes
// m_Length and loops the "before" animation. The hint points and the icon
// it replaces are destroyed at the end of the frame (at once when no frame
// has run yet, as in a level tool).
//
// EndLevel shows the after picture, plays "complete" once with "after"
// (looping) queued 0.5 s after "complete" began — or "after" at once, with
// no mixing, when there is no "complete" — and schedules a delayed call of
// 0 s real time. That call runs in a later frame, and only while this
// controller lives: it pops the success icon, plays the "select true" cue,
// vibrates the device and calls OnLevelComplete once.
//
// OnLevelComplete is the session's hook: set it right after creating the
// instance (the session passes its own single instance's completion
// handler). Left empty, a won level just stays won.
//
// Missing pieces are skipped: a picture without a SkeletonAnimation plays
// no animation; a missing "before" or "complete" animation logs
// "Anim not found: <name>" on the engine console (the start animation is
// skipped; "after" loops at once instead of "complete").
//
// Authoring (design time, never in play): a level tool loads a
// hand-placed level asset, calls UpdateLevelData() and saves it with
// engine::ObjectTemplate::write. The hint points found under
// m_HintPointsParent, in hierarchy order, become m_ListHintPos; the icon's
// position becomes m_IconSuccessPos. Every field below is registered, so a
// written level reads back as the same document.
//
// Units: world units and seconds. Main thread only.

#include <functional>
#include <string_view>
#include <vector>

#include "engine/base/handle.h"
#include "engine/base/math.h"
#include "engine/core/component.h"
#include "gameplay/level_model.h"

namespace engine {
class SceneObject;
class SkeletonAnimation;
}  // namespace engine

namespace ink {

class HintPointController;
class IconSuccessController;

class GameLevelController : public engine::Component {
 public:
  std::string_view typeName() const override { return "GameLevelController"; }

  static constexpr std::string_view ROOT_NAME_PREFIX = "LV_";
  static constexpr std::string_view BEFORE_NAME = "ObjShowBefore";
  static constexpr std::string_view AFTER_NAME = "ObjShowAfter";
  static constexpr const char* ANIM_BEFORE = "before";
  static constexpr const char* ANIM_COMPLETE = "complete";
  static constexpr const char* ANIM_AFTER = "after";
  // Seconds after "complete" began at which "after" takes over.
  static constexpr float AFTER_DELAY = 0.5f;

  LevelModel m_Level;
  // Reference length: the closed loop through the hint points (world units).
  float m_Length = 0;
  bool AUTO_LOAD_RESOURCE = true;  // read by no rule
  std::vector<engine::Handle<HintPointController>> m_ListHintPoint;  // in hint-number order
  engine::Handle<engine::SceneObject> m_HintPointsParent;
  engine::Handle<engine::SceneObject> m_ObjShowBefore;
  engine::Handle<engine::SceneObject> m_ObjShowAfter;
  engine::Handle<engine::SkeletonAnimation> m_SkeletonAnimBefore;
  engine::Handle<engine::SkeletonAnimation> m_SkeletonAnimAfter;
  engine::Handle<IconSuccessController> m_IconSuccess;

  // The session's completion handler, called by EndLevel's delayed call.
  std::function<void()> OnLevelComplete;

  // ---- play ----
  // Names the root "LV_<m_Level.m_Level>", the pictures "ObjShowAfter" and
  // "ObjShowBefore".
  void UpdateUI();
  void StartLevel();
  // CheckDrawed(drawPos) on every hint point, in list order.
  void CheckDrawPos(engine::Vec2 drawPos);
  // True exactly when every hint point is touched (so true with none).
  bool CheckIsDrawAllHintPoints() const;
  void ResetHintPointState();
  void ShowHint();
  void HideHint();
  void EndLevel();
  // m_Length = the perimeter of the closed polygon through the hint points'
  // current world positions (0 for fewer than two); answers it.
  float CalcLengthHint();

  // ---- building steps ----
  // SetupLevel, then the after picture hidden and the before one shown.
  void ResetData();
  // m_Level.SetupLevel(), before shown, after hidden, the two skeletal
  // animations looked up (the first under each picture, inactive ones
  // included).
  void SetupLevel();
  // The success icon, the hint points and the names.
  void GenLevel();
  void GenListHintPoint();
  void RemoveListHintPoint();
  void SetupCanvas() {}

  // ---- authoring ----
  void UpdateLevelData();
  void LoadLevelComponents();
  void LoadListHintsPoints();
  void UpdateData();

 private:
  void FindSkeletonAnimations();
  engine::SceneObject& HintPointsParent();
  // An instance of the shared success icon under the root at `position`.
  IconSuccessController* CreateSharedIcon(engine::Vec2 position);
  void LevelSolvedFeedback();
};

}  // namespace ink
