/*
 * Maps between world units and screen pixels for an orthographic view. worldToScreen2D builds the
 * one matrix, and the point conversions apply it or its inverse while z bypasses it. The screen
 * size is read from the device on each call.
 */
#include "engine/core/camera.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {

float Camera::pixelWidth() const { return static_cast<float>(gameObject().world().device().screenWidth()); }
float Camera::pixelHeight() const { return static_cast<float>(gameObject().world().device().screenHeight()); }
float Camera::aspect() const { return pixelHeight() > 0 ? pixelWidth() / pixelHeight() : 1.0f; }

Vec2 Camera::viewSize() const { return {orthographicSize * 2 * aspect(), orthographicSize * 2}; }

Affine2 Camera::worldToScreen2D() const {
  // world -> camera local (inverse of the camera's 2D pose) -> pixels
  const Transform& t = transform();
  Vec3 pos = t.position();
  float angle = t.rotation().eulerAngles().z;
  // With 1136 pixels of height and a size of 5.68 this is 1136 / 11.36 = 100 pixels per unit.
  float pixelsPerUnit = orthographicSize > 0 ? pixelHeight() / (orthographicSize * 2) : 1.0f;
  Affine2 toCamera = Affine2::rotate(-angle) * Affine2::translate({-pos.x, -pos.y});
  return Affine2::translate({pixelWidth() / 2, pixelHeight() / 2}) * Affine2::scale({pixelsPerUnit, pixelsPerUnit}) *
         toCamera;
}

Vec3 Camera::screenToWorldPoint(Vec3 screen) const {
  Vec2 w = worldToScreen2D().inverse().apply({screen.x, screen.y});
  return {w.x, w.y, transform().position().z + screen.z};
}

// z becomes the offset from the camera, which screenToWorldPoint adds back, so a round trip
// restores it.
Vec3 Camera::worldToScreenPoint(Vec3 world) const {
  Vec2 s = worldToScreen2D().apply(world.xy());
  return {s.x, s.y, world.z - transform().position().z};
}

// The direction depends only on the camera's rotation, so rays from different pixels are parallel.
Ray Camera::screenPointToRay(Vec2 screen) const {
  Vec3 origin = screenToWorldPoint({screen.x, screen.y, 0});
  origin.z = transform().position().z;
  return Ray{origin, transform().rotation().rotate({0, 0, 1})};
}

}  // namespace engine
