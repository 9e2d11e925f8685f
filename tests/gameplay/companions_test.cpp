/*
 * Checks the small pieces around the drawing code: the layer lookup, the physics manager singleton
 * and the segment's collision flag. The lookup turns a name into a layer number and a one-bit
 * mask, and the manager keeps that mask for the drawn segments. The manager is created on demand
 * or adopted from the scene, and a later copy gives way to the first.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "gameplay/box_collider_2d.h"
#include "gameplay/game_layers.h"
#include "gameplay/game_tag.h"
#include "gameplay/gameplay_components.h"
#include "gameplay/physics_manager.h"
#include "gameplay/segment_controller.h"
#include "tests/support/world_fixture.h"

namespace gameplay_test {
namespace {

class Companions : public test::WorldFixture {
 protected:
  void SetUp() override { ink::RegisterGameplayComponents(world().registry()); }
};

TEST_F(Companions, TheDrawSegmentLayerHasANumberAndAMask) {
  EXPECT_EQ(ink::GameTag::DrawSegment, "DrawSegment");
  const int layer = ink::GameLayers::NameToLayer(ink::GameTag::DrawSegment);
  ASSERT_GE(layer, 0);
  // Below 31, so that 1 << layer stays a positive int.
  ASSERT_LT(layer, 31);
  EXPECT_EQ(ink::GameLayers::GetMask("DrawSegment"), 1 << layer);
  EXPECT_EQ(ink::GameLayers::LayerToName(layer), "DrawSegment");
  EXPECT_EQ(ink::GameLayers::NameToLayer("NoSuchLayer"), -1);
  EXPECT_EQ(ink::GameLayers::GetMask("NoSuchLayer"), 0);
}

TEST_F(Companions, PhysicsManagerIsOneNamedInstanceWithTheSegmentMask) {
  ink::PhysicsManager* m = ink::PhysicsManager::getInstance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->gameObject().name(), "PhysicsManager");
  EXPECT_EQ(m->gameObject().scene(), engine::kPersistentScene);
  EXPECT_EQ(m->m_LayerDrawSegment, ink::GameLayers::GetMask(ink::GameTag::DrawSegment));
  EXPECT_EQ(ink::PhysicsManager::getInstance(), m);

  // A handle turns false once its object is destroyed, so it can be tested after the duplicate has
  // removed its whole object within one frame.
  engine::Handle<engine::SceneObject> later = &world().createObject("Physics");
  later->addComponent<ink::PhysicsManager>();
  runFrames(1);
  EXPECT_FALSE(later);
  EXPECT_EQ(ink::PhysicsManager::getInstance(), m);
}

TEST_F(Companions, PhysicsManagerPlacedInASceneIsFoundAndRenamed) {
  auto& placed = world().createObject("Managers").addComponent<ink::PhysicsManager>();
  // Renamed as soon as it is added, before any frame runs.
  EXPECT_EQ(placed.gameObject().name(), "PhysicsManager");
  EXPECT_EQ(ink::PhysicsManager::getInstance(), &placed);
}

TEST_F(Companions, ASegmentRemembersThatAnotherColliderEntered) {
  engine::SceneObject& seg = world().createObject("Segment");
  auto& own = seg.addComponent<ink::BoxCollider2D>();
  auto& controller = seg.addComponent<ink::SegmentController>();
  runFrames(1);
  EXPECT_EQ(controller.collider2D.get(), &own);
  // The segment's own collider must not count, so it enters first, while the flag is still clear.
  controller.OnTriggerEnter2D(own);
  EXPECT_FALSE(controller.isCollide);
  auto& other = world().createObject("Other").addComponent<ink::BoxCollider2D>();
  controller.OnTriggerEnter2D(other);
  EXPECT_TRUE(controller.isCollide);
}

}  // namespace
}  // namespace gameplay_test
