#pragma once
// An orthographic camera. `orthographicSize` is half the visible height in
// world units; the visible width follows the screen's aspect. The camera
// looks down -z from its transform's position; its rotation about z turns
// the view. Screen positions are pixels with a bottom-left origin.
// The main camera is the camera of the first active object tagged "MainCamera".

#include "engine/base/math.h"
#include "engine/core/component.h"

namespace engine {

struct Ray {
  Vec3 origin;
  Vec3 direction;
};

class Camera : public Component {
 public:
  std::string_view typeName() const override { return "Camera"; }

  float orthographicSize = 5.68f;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  float depth = 0;  // cameras draw in order of depth
  float nearClip = -1000;
  float farClip = 1000;

  float aspect() const;
  float pixelWidth() const;
  float pixelHeight() const;
  // z of the result is the camera's z plus screen.z.
  Vec3 screenToWorldPoint(Vec3 screen) const;
  Vec3 worldToScreenPoint(Vec3 world) const;
  Ray screenPointToRay(Vec2 screen) const;
  // World units visible across the screen.
  Vec2 viewSize() const;
  // World (x, y) to screen pixels (bottom-left origin).
  Affine2 worldToScreen2D() const;
};

}  // namespace engine
