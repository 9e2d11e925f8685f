/*
 * Derives world-space values on demand by walking up the parent links, so a changed local value
 * shows in all descendants at once and cost grows with depth. The world setters convert into the
 * parent's space and store only local values. Sibling order is the order of the parent's child
 * list, while reparenting is left to the World.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {

Transform* Transform::parent() const { return parent_ ? &parent_->transform() : nullptr; }

// Multiplies scales per axis and ignores rotations, so it is only approximate when a rotated child
// sits under a non-uniformly scaled parent.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (const SceneObject* p = parent_; p; p = p->transform().parent_) s = s.scaled(p->transform().localScale_);
  return s;
}

Quat Transform::rotation() const {
  Quat q = localRotation_;
  // The parent's rotation goes on the left, so the local one applies first.
  for (const SceneObject* p = parent_; p; p = p->transform().parent_) q = p->transform().localRotation_ * q;
  return q;
}

Vec3 Transform::transformPoint(Vec3 local) const {
  // Scale, then rotate, then translate: with scale 2, no rotation and position x 1, local x 3
  // becomes 7.
  Vec3 p = localPosition_ + localRotation_.rotate(localScale_.scaled(local));
  return parent_ ? parent_->transform().transformPoint(p) : p;
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  // Undoes the ancestors first, from the root down, the reverse of transformPoint.
  Vec3 p = parent_ ? parent_->transform().inverseTransformPoint(world) : world;
  Vec3 q = localRotation_.inverse().rotate(p - localPosition_);
  // An axis scaled to about zero cannot be inverted; it yields 0 instead of infinity or NaN.
  auto safe = [](float v) { return std::abs(v) < 1e-12f ? 0.0f : 1.0f / v; };
  return {q.x * safe(localScale_.x), q.y * safe(localScale_.y), q.z * safe(localScale_.z)};
}

Vec3 Transform::position() const {
  return parent_ ? parent_->transform().transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(Vec3 world) {
  localPosition_ = parent_ ? parent_->transform().inverseTransformPoint(world) : world;
}

void Transform::setRotation(Quat world) {
  localRotation_ = parent_ ? (parent_->transform().rotation().inverse() * world).normalized() : world.normalized();
}

Affine2 Transform::localToWorld2D() const {
  Vec3 e = localRotation_.eulerAngles();
  Affine2 local = Affine2::trs(localPosition_.xy(), e.z, {localScale_.x, localScale_.y});
  return parent_ ? parent_->transform().localToWorld2D() * local : local;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
  owner_.world().setParent(owner_, parent ? &parent->gameObject() : nullptr, worldPositionStays);
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = &t->parent_->transform();
  return *t;
}

Transform* Transform::child(size_t index) const {
  return index < children_.size() ? &children_[index]->transform() : nullptr;
}

std::vector<Transform*> Transform::children() const {
  std::vector<Transform*> out;
  out.reserve(children_.size());
  for (SceneObject* c : children_) out.push_back(&c->transform());
  return out;
}

int Transform::siblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->transform().children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), &owner_) - sib.begin());
}

void Transform::setSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->transform().children_;
  // Removed before clamping, so the index counts among the remaining siblings: moving A to 2 in A,
  // B, C gives B, C, A.
  sib.erase(std::find(sib.begin(), sib.end(), &owner_));
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, &owner_);
}

void Transform::setAsLastSibling() { setSiblingIndex(1 << 30); }
void Transform::setAsFirstSibling() { setSiblingIndex(0); }

// Takes the first live child matching each name and never backtracks, so a later sibling of the
// same name is not tried. An empty path answers this transform.
Transform* Transform::find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (SceneObject* c : t->children_) {
      if (!c->destroyed() && c->name() == part) {
        next = &c->transform();
        break;
      }
    }
    if (!next) return nullptr;
    t = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(t);
}

// A transform counts as a child of itself.
bool Transform::isChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent()) {
    if (t == &ancestor) return true;
  }
  return false;
}

}  // namespace engine
