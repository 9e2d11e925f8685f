#pragma once
// Transform: the place of a scene object in the hierarchy and in space.
// Every scene object has exactly one, embedded in it.
//
// Positions are 3D (world units), rotations quaternions (2D code turns
// about the view axis, z), scales 3D. World figures are computed from the
// parent chain: world = parent.world * (translate * rotate * scale).
// lossyScale is the product of the scales along the chain.

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/base/math.h"

namespace engine {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& gameObject() const { return owner_; }

  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p) { localPosition_ = p; }
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat q) { localRotation_ = q.normalized(); }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) { localScale_ = s; }
  Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(Quat::euler(degrees)); }

  Vec3 position() const;
  void setPosition(Vec3 world);
  Quat rotation() const;
  void setRotation(Quat world);
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vec3 degrees) { setRotation(Quat::euler(degrees)); }
  Vec3 lossyScale() const;

  // Local to world and back, for points and directions.
  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 local) const { return rotation().rotate(local); }
  // The world transform projected on the view plane (x, y).
  Affine2 localToWorld2D() const;

  Transform* parent() const;
  // Keeps the world position, rotation and scale when worldPositionStays.
  void setParent(Transform* parent, bool worldPositionStays = true);
  Transform& root();

  size_t childCount() const { return children_.size(); }
  Transform* child(size_t index) const;
  // Children of the moment, in order (a copy: safe to change the tree while walking it).
  std::vector<Transform*> children() const;
  int siblingIndex() const;
  void setSiblingIndex(int index);
  void setAsLastSibling();
  void setAsFirstSibling();
  // A descendant by path "a/b/c" of names (direct children first).
  Transform* find(std::string_view path) const;
  bool isChildOf(const Transform& ancestor) const;

 private:
  friend class SceneObject;
  friend class World;
  SceneObject& owner_;
  SceneObject* parent_ = nullptr;          // non-owning: the World owns every object
  std::vector<SceneObject*> children_;     // non-owning, in sibling order
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
};

}  // namespace engine
