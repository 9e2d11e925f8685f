/*
 * Holds the editable local pose of a skeleton and turns it into world matrices and a draw list.
 * Bones, world matrices and slots are arrays sized once from the shared data and matched to it by
 * index. Changes to bones reach the draw list only after updateWorldTransforms(), while slot
 * changes show in the next drawItems().
 */
#include "engine/anim/skeleton.h"

namespace engine::anim {

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data)
    : data_(data ? std::move(data) : std::make_shared<const SkeletonData>()) {
  bones_.resize(data_->bones().size());
  world_.resize(data_->bones().size());
  slots_.resize(data_->slots().size());
  setToRestPose();
  updateWorldTransforms();
}

void Skeleton::setToRestPose() {
  setBonesToRestPose();
  setSlotsToRestPose();
}

void Skeleton::setBonesToRestPose() {
  const auto& bones = data_->bones();
  for (size_t i = 0; i < bones.size(); ++i) bones_[i] = bones[i].rest;
}

void Skeleton::setSlotsToRestPose() {
  const auto& slots = data_->slots();
  for (size_t i = 0; i < slots.size(); ++i) slots_[i] = {slots[i].color, slots[i].attachment};
}

bool Skeleton::setAttachment(std::string_view slotName, std::string_view attachmentName) {
  int slot = data_->findSlot(slotName);
  if (slot < 0) return false;
  int attachment = -1;
  if (!attachmentName.empty()) {
    attachment = data_->slots()[static_cast<size_t>(slot)].findAttachment(attachmentName);
    // Leaves before the slot is written, so a failed lookup keeps the attachment shown.
    if (attachment < 0) return false;
  }
  slots_[static_cast<size_t>(slot)].attachment = attachment;
  return true;
}

const Attachment* Skeleton::attachment(size_t slot) const {
  if (slot >= slots_.size()) return nullptr;
  int index = slots_[slot].attachment;
  const auto& list = data_->slots()[slot].attachments;
  // Slot poses can be edited from outside through slots(), so the index is checked here; -1 and an
  // index past the list both show nothing.
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
  return &list[static_cast<size_t>(index)];
}

void Skeleton::updateWorldTransforms(const Affine2& rootTransform) {
  const auto& bones = data_->bones();
  for (size_t i = 0; i < bones.size(); ++i) {
    // Reads the parent's matrix as computed in this same pass, so a parent must come before its
    // children in the data; otherwise the child would use the matrix from the previous call.
    const Affine2& parent = bones[i].parent < 0 ? rootTransform : world_[static_cast<size_t>(bones[i].parent)];
    world_[i] = parent * bones_[i].matrix();
  }
}

void Skeleton::drawItems(std::vector<DrawItem>& out) const {
  out.clear();
  const auto& slots = data_->slots();
  for (size_t i = 0; i < slots.size(); ++i) {
    const Attachment* a = attachment(i);
    if (!a) continue;
    out.push_back({static_cast<int>(i), a, world_[static_cast<size_t>(slots[i].bone)] * a->localMatrix,
                   slots_[i].color * a->color});
  }
}

std::vector<DrawItem> Skeleton::drawItems() const {
  std::vector<DrawItem> out;
  drawItems(out);
  return out;
}

}  // namespace engine::anim
