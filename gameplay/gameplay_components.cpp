/*
 * Tells a World's component registry which gameplay types exist and which of their members are
 * serialised. Each type is added under a text name, and each field pairs a text key with a member
 * pointer. Most types are listed here directly, while the last three calls pass the same registry
 * to functions that register their own types.
 */
#include "gameplay/gameplay_components.h"

#include "engine/components/skeleton_animation.h"
#include "engine/core/serialization.h"
#include "gameplay/box_collider_2d.h"
#include "gameplay/camera_fitting.h"
#include "gameplay/circle_collider_2d.h"
#include "gameplay/drawing_physics_2d.h"
#include "gameplay/game_level_controller.h"
#include "gameplay/game_prefab_manager.h"
#include "gameplay/hint_point_controller.h"
#include "gameplay/icon_success_controller.h"
#include "gameplay/label_hint.h"
#include "gameplay/level_config_manager.h"
#include "gameplay/level_tryout.h"
#include "gameplay/physics_manager.h"
#include "gameplay/segment_controller.h"
#include "gameplay/stroke_length_label.h"
#include "gameplay/game_data_manager.h"

namespace ink {

// The compiler checks the member pointers but not the text beside them. Renaming a C++ member
// therefore breaks the build here, while a changed key or type name compiles and silently alters
// the name that serialised data is matched by.
void RegisterGameplayComponents(engine::ComponentRegistry& r) {
  r.add<DrawingPhysics2D>("DrawingPhysics2D")
      .field("m_Pencil", &DrawingPhysics2D::m_Pencil)
      .field("linePrefab", &DrawingPhysics2D::linePrefab)
      .field("lineMaterial", &DrawingPhysics2D::lineMaterial)
      .field("width", &DrawingPhysics2D::width)
      .field("startColor", &DrawingPhysics2D::startColor)
      .field("endColor", &DrawingPhysics2D::endColor)
      .field("destroyTime", &DrawingPhysics2D::destroyTime)
      .field("drawStable", &DrawingPhysics2D::drawStable)
      .field("canDraw", &DrawingPhysics2D::canDraw)
      .field("drawLength", &DrawingPhysics2D::drawLength)
      .field("maxLength", &DrawingPhysics2D::maxLength)
      .field("allowDrawCollider", &DrawingPhysics2D::allowDrawCollider)
      .field("userTouchCanvas", &DrawingPhysics2D::userTouchCanvas);
  r.add<BoxCollider2D>("BoxCollider2D")
      .field("size", &BoxCollider2D::size)
      .field("offset", &BoxCollider2D::offset)
      .field("isTrigger", &BoxCollider2D::isTrigger);
  r.add<SegmentController>("SegmentController").field("isCollide", &SegmentController::isCollide);
  r.add<PhysicsManager>("PhysicsManager");
  r.add<StrokeLengthLabel>("StrokeLengthLabel")
      .field("m_Drawing", &StrokeLengthLabel::m_Drawing)
      .field("m_Label", &StrokeLengthLabel::m_Label);
  r.add<LevelConfigManager>("LevelConfigManager").field("m_ListLevelConfigs", &LevelConfigManager::m_ListLevelConfigs);
  // No fields are listed: the template and the pool flag are run-time state that LoadPrefabs()
  // fills again on demand.
  r.add<GamePrefabManager>("GamePrefabManager");
  r.add<CircleCollider2D>("CircleCollider2D")
      .field("radius", &CircleCollider2D::radius)
      .field("offset", &CircleCollider2D::offset)
      .field("isTrigger", &CircleCollider2D::isTrigger);
  // m_HintNumber is the value the point can't work out for itself; Normalize() only copies it into
  // the label. m_Radius and m_SqrRadius are overwritten when awake() runs Normalize(), and
  // m_OriginColor too if there is a dot, so loaded values for these don't last. References already
  // set for the collider and the dot are kept, as LoadComponents() only fills empty ones.
  // m_Decorations is left out because LoadComponents() gathers it from the object tree.
  r.add<HintPointController>("HintPointController")
      .field("m_HintNumber", &HintPointController::m_HintNumber)
      .field("IS_DRAW", &HintPointController::IS_DRAW)
      .field("m_Radius", &HintPointController::m_Radius)
      .field("m_SqrRadius", &HintPointController::m_SqrRadius)
      .field("m_OriginColor", &HintPointController::m_OriginColor)
      .field("m_Collider", &HintPointController::m_Collider)
      .field("m_SpriteRender", &HintPointController::m_SpriteRender)
      .field("m_UI", &HintPointController::m_UI)
      .field("m_LbHintNumber", &HintPointController::m_LbHintNumber);
  r.add<IconSuccessController>("IconSuccessController")
      .field("m_SpriteRender", &IconSuccessController::m_SpriteRender)
      .field("m_FirstScale", &IconSuccessController::m_FirstScale);
  r.add<GameLevelController>("GameLevelController")
      .field("m_Level", &GameLevelController::m_Level)
      .field("m_Length", &GameLevelController::m_Length)
      .field("AUTO_LOAD_RESOURCE", &GameLevelController::AUTO_LOAD_RESOURCE)
      .field("m_ListHintPoint", &GameLevelController::m_ListHintPoint)
      .field("m_HintPointsParent", &GameLevelController::m_HintPointsParent)
      .field("m_ObjShowBefore", &GameLevelController::m_ObjShowBefore)
      .field("m_ObjShowAfter", &GameLevelController::m_ObjShowAfter)
      .field("m_SkeletonAnimBefore", &GameLevelController::m_SkeletonAnimBefore)
      .field("m_SkeletonAnimAfter", &GameLevelController::m_SkeletonAnimAfter)
      .field("m_IconSuccess", &GameLevelController::m_IconSuccess);
  r.add<LevelTryout>("LevelTryout").field("m_PrefabNumber", &LevelTryout::m_PrefabNumber).field("m_Title", &LevelTryout::m_Title).field("m_Drawing", &LevelTryout::m_Drawing);
  // These three register themselves, so a new field of theirs belongs in their own functions, not
  // in the list above.
  RegisterGameDataManager(r);
  RegisterCameraFitting(r);
  RegisterLabelHint(r);
}

}  // namespace ink
