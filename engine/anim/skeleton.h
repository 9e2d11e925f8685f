#pragma once
// A posable instance of a SkeletonData: each bone's local pose and world
// transform, each slot's colour and attachment, and the draw list.
//
// Per frame, on the main thread:
//   state.update(dt);                  // AnimationState: advance time
//   state.apply(skeleton);             // write the animated local pose
//   skeleton.updateWorldTransforms();  // parent-first world matrices
//   skeleton.drawItems(items);         // what to draw, back to front
//
// World transforms are in skeleton space (the root bone's parent is the
// identity, or the matrix given to updateWorldTransforms); the owner
// multiplies by its own object or canvas transform. The draw list points into
// the shared SkeletonData, which the skeleton keeps alive.

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/anim/skeleton_data.h"

namespace engine::anim {

struct SlotPose {
  Color color = Color::white();
  int attachment = -1;  // index into SlotData::attachments; -1: none
};

// One thing to draw: a slot's current attachment placed in skeleton space.
struct DrawItem {
  int slot = 0;
  const Attachment* attachment = nullptr;  // never null in a draw list
  Affine2 world;                           // bone world * attachment local
  Color color;                             // slot colour * attachment colour
};

class Skeleton {
 public:
  // Starts in the rest pose with world transforms computed. A null `data`
  // gives an empty skeleton (no bones, nothing to draw).
  explicit Skeleton(std::shared_ptr<const SkeletonData> data);

  const SkeletonData& data() const { return *data_; }
  const std::shared_ptr<const SkeletonData>& sharedData() const { return data_; }

  // Bones and slots back to the data's rest pose (world transforms are
  // recomputed on the next updateWorldTransforms()).
  void setToRestPose();
  void setBonesToRestPose();
  void setSlotsToRestPose();

  // Local poses, indexed like SkeletonData::bones(). Edit freely; an
  // AnimationState's apply() overwrites them while it plays.
  std::span<BonePose> bones() { return bones_; }
  std::span<const BonePose> bones() const { return bones_; }
  // Indexed like SkeletonData::slots().
  std::span<SlotPose> slots() { return slots_; }
  std::span<const SlotPose> slots() const { return slots_; }

  // Shows the slot's attachment of that name; an empty name shows none.
  // Answers false (and changes nothing) for an unknown slot or attachment.
  bool setAttachment(std::string_view slotName, std::string_view attachmentName);
  // The attachment a slot shows now, or null.
  const Attachment* attachment(size_t slot) const;

  // Recomputes every bone's world matrix, parents first:
  // world[i] = world[parent] * local[i], world[root] = rootTransform * local[root].
  void updateWorldTransforms(const Affine2& rootTransform = Affine2::identity());
  std::span<const Affine2> worldTransforms() const { return world_; }

  // Fills `out` (cleared first) with each slot that shows an attachment, in
  // draw order. Uses the world transforms of the last updateWorldTransforms().
  void drawItems(std::vector<DrawItem>& out) const;
  std::vector<DrawItem> drawItems() const;

 private:
  std::shared_ptr<const SkeletonData> data_;
  std::vector<BonePose> bones_;
  std::vector<Affine2> world_;
  std::vector<SlotPose> slots_;
};

}  // namespace engine::anim
