#include "engine/anim/skeleton.h"

#include <gtest/gtest.h>

namespace engine::anim {
namespace {

// root at (1, 0) turned 90 degrees; arm 2 along it, scaled by 2; hand 1 along the arm.
constexpr const char* kArm = R"({
  "bones": [
    { "name": "root", "x": 1, "rotation": 90 },
    { "name": "arm", "parent": "root", "x": 2, "scaleX": 2, "scaleY": 2 },
    { "name": "hand", "parent": "arm", "x": 1 }
  ],
  "slots": [
    { "name": "back", "bone": "root", "attachment": "disc", "color": [1, 0.5, 1, 0.5],
      "attachments": { "disc": { "type": "circle", "radius": 1, "color": [0.5, 1, 1, 1] } } },
    { "name": "empty", "bone": "arm" },
    { "name": "glove", "bone": "hand", "attachment": "open",
      "attachments": {
        "open": { "type": "rounded-rect", "x": 0.5 },
        "fist": { "type": "circle", "rotation": 90 }
      } }
  ]
})";

std::shared_ptr<const SkeletonData> armData() {
  auto r = SkeletonData::parse(kArm);
  EXPECT_TRUE(r) << r.error;
  return r.data;
}

void expectNear(Vec2 a, Vec2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
}

TEST(Skeleton, WorldTransformsComposeParentsFirst) {
  Skeleton sk(armData());
  auto world = sk.worldTransforms();
  ASSERT_EQ(world.size(), 3u);
  expectNear(world[0].apply({0, 0}), {1, 0});
  expectNear(world[1].apply({0, 0}), {1, 2});   // 2 along the turned root
  expectNear(world[2].apply({0, 0}), {1, 4});   // 1 along the arm, doubled by its scale
  expectNear(world[2].applyVector({1, 0}), {0, 2});

  // A parent's change reaches its children on the next update, not before.
  sk.bones()[1].rotation = -90;
  expectNear(sk.worldTransforms()[2].apply({0, 0}), {1, 4});
  sk.updateWorldTransforms();
  expectNear(sk.worldTransforms()[2].apply({0, 0}), {3, 2});

  // A root transform places the whole skeleton.
  sk.setToRestPose();
  sk.updateWorldTransforms(Affine2::translate({10, 20}));
  expectNear(sk.worldTransforms()[2].apply({0, 0}), {11, 24});
}

TEST(Skeleton, DrawItemsFollowSlotOrderAndMultiplyColours) {
  Skeleton sk(armData());
  std::vector<DrawItem> items = sk.drawItems();
  ASSERT_EQ(items.size(), 2u);  // the empty slot draws nothing
  EXPECT_EQ(items[0].slot, 0);
  EXPECT_EQ(items[0].attachment->name, "disc");
  EXPECT_EQ(items[0].color, (Color{0.5f, 0.5f, 1, 0.5f}));
  EXPECT_EQ(items[1].slot, 2);
  EXPECT_EQ(items[1].attachment->name, "open");
  // bone world * attachment local: the attachment's 0.5 offset is 1 unit in the world.
  expectNear(items[1].world.apply({0, 0}), {1, 5});

  EXPECT_TRUE(sk.setAttachment("glove", "fist"));
  EXPECT_FALSE(sk.setAttachment("glove", "mitten"));
  EXPECT_FALSE(sk.setAttachment("sock", "fist"));
  sk.drawItems(items);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].attachment->name, "fist");
  expectNear(items[1].world.applyVector({1, 0}), {-2, 0});  // hand turned 90, attachment 90 more

  EXPECT_TRUE(sk.setAttachment("glove", ""));
  EXPECT_EQ(sk.drawItems().size(), 1u);
  sk.setSlotsToRestPose();
  EXPECT_EQ(sk.drawItems().size(), 2u);
  EXPECT_EQ(sk.attachment(2)->name, "open");
  EXPECT_EQ(sk.attachment(99), nullptr);
}

TEST(Skeleton, NullDataIsAnEmptySkeleton) {
  Skeleton sk(nullptr);
  sk.updateWorldTransforms();
  EXPECT_TRUE(sk.bones().empty());
  EXPECT_TRUE(sk.drawItems().empty());
  EXPECT_FALSE(sk.setAttachment("a", "b"));
}

}  // namespace
}  // namespace engine::anim
