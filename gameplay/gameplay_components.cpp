#include "gameplay/gameplay_components.h"

#include "engine/core/serialization.h"
#include "gameplay/box_collider_2d.h"
#include "gameplay/drawing_physics_2d.h"
#include "gameplay/game_prefab_manager.h"
#include "gameplay/level_config_manager.h"
#include "gameplay/physics_manager.h"
#include "gameplay/segment_controller.h"
#include "gameplay/stroke_length_label.h"

namespace ink {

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
  r.add<GamePrefabManager>("GamePrefabManager");
}

}  // namespace ink
