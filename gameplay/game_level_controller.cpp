/*
 * Builds a playable level from its stored model, tracks which hint points the stroke has touched
 * and swaps the pictures on a win. The authoring calls run the other way, from scene objects back
 * into the model. StartLevel has to come before the drawing checks, because it fills
 * m_ListHintPoint, which they and the hint calls walk. EndLevel swaps the pictures at once but
 * leaves the icon, sound and session hook to a delayed call. Scene objects are held through
 * handles that are tested at each use, so one that has gone is skipped.
 */
#include "gameplay/game_level_controller.h"

#include <string>

#include "engine/components/skeleton_animation.h"
#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "gameplay/game_prefab_manager.h"
#include "gameplay/hint_point_controller.h"
#include "gameplay/icon_success_controller.h"
#include "gameplay/resource_manager.h"
#include "sound/sound_config.h"
#include "utils/call_func_delay.h"
#include "utils/my_utils.h"
#include "utils/simple_log.h"

namespace ink {

namespace {

// Compared with a squared length, so it stands for a distance of 1e-5 world units from the origin.
constexpr float kZeroIconSqr = 1e-10f;

engine::Vec2 worldXY(const engine::SceneObject& o) {
  const engine::Vec3 p = o.transform().position();
  return {p.x, p.y};
}

void setShown(const engine::Handle<engine::SceneObject>& object, bool shown) {
  if (engine::SceneObject* o = object.get()) o->setActive(shown);
}

// Poses the skeleton for what was just set on its tracks: the frame drawn
// before the component's next update then shows the animation's first pose
// rather than the rest pose.
void poseNow(engine::SkeletonAnimation& anim) {
  engine::anim::AnimationState* state = anim.state();
  engine::anim::Skeleton* skeleton = anim.skeleton();
  if (!state || !skeleton) return;
  // The tracks set the pose first; the world transforms are then worked out from it, so the order
  // matters.
  state->apply(*skeleton);
  skeleton->updateWorldTransforms();
}

}  // namespace

// ---- play ----------------------------------------------------------------------------

void GameLevelController::UpdateUI() {
  gameObject().setName(std::string(ROOT_NAME_PREFIX) + std::to_string(m_Level.m_Level));
  if (engine::SceneObject* after = m_ObjShowAfter.get()) after->setName(std::string(AFTER_NAME));
  if (engine::SceneObject* before = m_ObjShowBefore.get()) before->setName(std::string(BEFORE_NAME));
}

void GameLevelController::StartLevel() {
  gameObject().setActive(true);
  ResetData();
  // Runs before the icon is hidden and the hint points are started, because it replaces both; the
  // other way round, those calls would reach the old objects.
  GenLevel();
  if (IconSuccessController* icon = m_IconSuccess.get()) icon->Hide();
  for (const auto& h : m_ListHintPoint) {
    if (HintPointController* hp = h.get()) hp->StartLevel();
  }
  setShown(m_ObjShowBefore, true);
  setShown(m_ObjShowAfter, false);
  if (engine::SkeletonAnimation* before = m_SkeletonAnimBefore.get();
      before && MyUtils::CheckExistAnim(before, ANIM_BEFORE)) {
    before->reinitialize();
    before->clearTracks();
    before->setAnimation(0, ANIM_BEFORE, true);
    poseNow(*before);
  }
}

void GameLevelController::CheckDrawPos(engine::Vec2 drawPos) {
  for (const auto& h : m_ListHintPoint) {
    if (HintPointController* hp = h.get()) hp->CheckDrawed(drawPos);
  }
}

bool GameLevelController::CheckIsDrawAllHintPoints() const {
  // Both counts cover live hint points only, so a destroyed one cannot block a win. With 4 live
  // points and 3 touched, 3 == 4 fails.
  int points = 0;
  int drawn = 0;
  for (const auto& h : m_ListHintPoint) {
    if (const HintPointController* hp = h.get()) {
      ++points;
      if (hp->IS_DRAW) ++drawn;
    }
  }
  return drawn == points;
}

void GameLevelController::ResetHintPointState() {
  for (const auto& h : m_ListHintPoint) {
    if (HintPointController* hp = h.get()) hp->SetIsDrawed(false);
  }
}

void GameLevelController::ShowHint() {
  for (const auto& h : m_ListHintPoint) {
    if (HintPointController* hp = h.get()) hp->ShowHint();
  }
}

void GameLevelController::HideHint() {
  for (const auto& h : m_ListHintPoint) {
    if (HintPointController* hp = h.get()) hp->HideHint();
  }
}

void GameLevelController::EndLevel() {
  setShown(m_ObjShowAfter, true);
  setShown(m_ObjShowBefore, false);
  if (engine::SkeletonAnimation* after = m_SkeletonAnimAfter.get()) {
    after->reinitialize();
    after->clearTracks();
    if (MyUtils::CheckExistAnim(after, ANIM_COMPLETE)) {
      after->setAnimation(0, ANIM_COMPLETE, false);
      after->addAnimation(0, ANIM_AFTER, true, AFTER_DELAY);
    } else if (engine::anim::TrackEntry* entry = after->setAnimation(0, ANIM_AFTER, true).get()) {
      entry->setMixDuration(0);
    }
    poseNow(*after);
  }
  // The lambda holds a bare this; the handle passed beside it is what ties the call to the
  // controller's life.
  CallFuncDelay::CallFunc(0, true, engine::Handle<engine::Trackable>(this), [this] { LevelSolvedFeedback(); });
}

void GameLevelController::LevelSolvedFeedback() {
  if (IconSuccessController* icon = m_IconSuccess.get()) icon->DoAnimShow();
  if (SoundConfig* cues = SoundConfig::getInstance()) cues->PlaySoundSelectTrue();
  MyUtils::DeviceVibrate();
  // Calling an empty std::function throws, so a level without a hook stops here.
  if (OnLevelComplete) OnLevelComplete();
}

// The closing leg back to the first point is included: (0,0), (3,0), (3,4) gives 3 + 4 + 5 = 12.
// Two points 3 apart give 6, there and back.
float GameLevelController::CalcLengthHint() {
  std::vector<engine::Vec2> points;
  for (const auto& h : m_ListHintPoint) {
    if (const HintPointController* hp = h.get()) points.push_back(worldXY(hp->gameObject()));
  }
  float length = 0;
  if (points.size() >= 2) {
    for (size_t i = 0; i + 1 < points.size(); ++i) length += engine::Vec2::distance(points[i], points[i + 1]);
    length += engine::Vec2::distance(points.back(), points.front());
  }
  m_Length = length;
  return m_Length;
}

// ---- building steps ------------------------------------------------------------------

void GameLevelController::ResetData() {
  SetupLevel();
  setShown(m_ObjShowAfter, false);
  setShown(m_ObjShowBefore, true);
}

void GameLevelController::SetupLevel() {
  m_Level.SetupLevel();
  setShown(m_ObjShowBefore, true);
  setShown(m_ObjShowAfter, false);
  FindSkeletonAnimations();
}

void GameLevelController::FindSkeletonAnimations() {
  auto first = [](const engine::Handle<engine::SceneObject>& picture) -> engine::SkeletonAnimation* {
    engine::SceneObject* o = picture.get();
    // SetupLevel has just hidden the after picture when it calls this, so the search must include
    // inactive objects or that animation would be missed.
    return o ? o->getComponentInChildren<engine::SkeletonAnimation>(true) : nullptr;
  };
  m_SkeletonAnimBefore = first(m_ObjShowBefore);
  m_SkeletonAnimAfter = first(m_ObjShowAfter);
}

void GameLevelController::GenLevel() {
  if (IconSuccessController* own = m_IconSuccess.get()) {
    // A model position at the origin counts as not set and is taken from the level's own icon,
    // which must be read before that icon is destroyed. A stored (0, 0) with the icon at (1.5, 2)
    // becomes (1.5, 2); a stored (0.3, 2) is kept. On a later StartLevel the icon replaced here is
    // the shared instance from the previous build.
    if (m_Level.m_IconSuccessPos.sqrMagnitude() < kZeroIconSqr) m_Level.m_IconSuccessPos = worldXY(own->gameObject());
    MyUtils::ForceDestroy(&own->gameObject());
  }
  m_IconSuccess = CreateSharedIcon(m_Level.m_IconSuccessPos);
  GenListHintPoint();
  UpdateUI();
}

IconSuccessController* GameLevelController::CreateSharedIcon(engine::Vec2 position) {
  auto prefab = ResourceManager::LoadIconSuccess();
  if (!prefab) {
    SimpleLog::LogError("Success icon template missing: " + std::string(ResourceManager::ICON_SUCCESS_PATH));
    return nullptr;
  }
  engine::SceneObject* icon = world().instantiate(*prefab, engine::Vec3{position, 0}, engine::Quat::identity());
  if (!icon) return nullptr;
  icon->setName(prefab->name());
  icon->transform().setParent(&transform(), true);
  // The template need not carry the component itself; it is added when absent.
  return &icon->getOrAddComponent<IconSuccessController>();
}

engine::SceneObject& GameLevelController::HintPointsParent() {
  engine::SceneObject* parent = m_HintPointsParent.get();
  // Without a parent of their own, the hint points are created, searched and removed under the
  // level root.
  return parent ? *parent : gameObject();
}

void GameLevelController::RemoveListHintPoint() {
  // Removed objects can last until the end of the frame, so their handles may still resolve.
  // Clearing the list first keeps old, untouched points out of the checks and out of the length.
  m_ListHintPoint.clear();
  MyUtils::RemoveAllChildrenObject<HintPointController>(&HintPointsParent());
}

void GameLevelController::GenListHintPoint() {
  RemoveListHintPoint();
  GamePrefabManager* prefabs = GamePrefabManager::getInstance();
  auto prefab = prefabs ? prefabs->GetPrefab_HintPoint() : nullptr;
  if (!prefab) {
    SimpleLog::LogError("Hint point template missing: " + std::string(GamePrefabManager::HINT_POINT_PATH));
  } else {
    engine::Transform& parent = HintPointsParent().transform();
    int32_t k = 1;
    for (const engine::Vec2& pos : m_Level.m_ListHintPos) {
      engine::SceneObject* o = world().instantiate(*prefab, engine::Vec3{pos, 0}, engine::Quat::identity());
      // Stops at the first failure and keeps the points already made, so the hint numbers run from
      // 1 without a gap.
      if (!o) break;
      o->transform().setParent(&parent, true);
      HintPointController& hp = o->getOrAddComponent<HintPointController>();
      hp.SetHintNumber(k++);
      m_ListHintPoint.emplace_back(&hp);
    }
  }
  // Runs even when the template is missing: the list is then empty and the length becomes 0
  // instead of keeping the previous build's value.
  CalcLengthHint();
}

// ---- authoring -----------------------------------------------------------------------

void GameLevelController::UpdateLevelData() {
  LoadLevelComponents();
  SetupLevel();
  UpdateUI();
  // Comes last because it reads the hint points and the icon that LoadLevelComponents has
  // collected.
  UpdateData();
}

void GameLevelController::LoadLevelComponents() {
  LoadListHintsPoints();
  // An icon already referenced is kept; otherwise one found in the tree is adopted, and only a
  // level with neither gets a shared one, placed at the root's position.
  if (!m_IconSuccess) {
    if (IconSuccessController* own = gameObject().getComponentInChildren<IconSuccessController>(true)) {
      m_IconSuccess = own;
    } else {
      const engine::Vec3 root = transform().position();
      m_IconSuccess = CreateSharedIcon({root.x, root.y});
    }
  }
  FindSkeletonAnimations();
}

void GameLevelController::LoadListHintsPoints() {
  m_ListHintPoint.clear();
  const engine::SceneObject& parent = HintPointsParent();
  std::vector<HintPointController*> found;
  parent.walk(false, [&](const engine::SceneObject& o) {
    // The parent may be the level root, so it is not taken as a hint point itself. Objects
    // awaiting destruction are passed over, or UpdateData would write their positions into the
    // model.
    if (&o == &parent || o.destroyPending()) return true;
    for (HintPointController* hp : o.getComponents<HintPointController>()) found.push_back(hp);
    return true;
  });
  int32_t k = 1;
  for (HintPointController* hp : found) {
    hp->Normalize();
    hp->gameObject().setName(std::string(HintPointController::NAME_PREFIX) + std::to_string(k++));
    m_ListHintPoint.emplace_back(hp);
  }
}

void GameLevelController::UpdateData() {
  // Without an icon, the position already in the model stays.
  if (IconSuccessController* icon = m_IconSuccess.get()) m_Level.m_IconSuccessPos = worldXY(icon->gameObject());
  m_Level.m_ListHintPos.clear();
  int32_t k = 1;
  for (const auto& h : m_ListHintPoint) {
    // The number advances only for live points, so point k is entry k - 1 of m_ListHintPos, and
    // GenListHintPoint gives it the same number when it rebuilds the level.
    if (HintPointController* hp = h.get()) {
      hp->SetHintNumber(k++);
      m_Level.m_ListHintPos.push_back(worldXY(hp->gameObject()));
    }
  }
  CalcLengthHint();
}

}  // namespace ink
