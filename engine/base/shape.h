#pragma once
// Vector shapes and image references, in local units, shared by the
// renderer, the sprite renderer and skeletal attachments.

#include <string>
#include <variant>
#include <vector>

#include "engine/base/math.h"

namespace engine {

// Centred on the local origin.
struct CircleShape {
  float radius = 0.5f;
  int segments = 0;  // 0: chosen from the on-screen size
};
struct RingShape {
  float innerRadius = 0.4f;
  float outerRadius = 0.5f;
  int segments = 0;
};
struct RoundedRectShape {
  Vec2 size{1, 1};
  float cornerRadius = 0.1f;
};
// A simple polygon (concave allowed, no self-intersection), either winding.
struct PolygonShape {
  std::vector<Vec2> points;
};
// A stroked polyline of constant width.
struct PolylineShape {
  std::vector<Vec2> points;
  float width = 0.1f;
  bool closed = false;
};

using Shape = std::variant<CircleShape, RingShape, RoundedRectShape, PolygonShape, PolylineShape>;

// A region of a PNG image loaded by resource path ("Sprites/pencil").
struct ImageRef {
  std::string path;            // resource path, no extension
  Rect region{};               // in pixels, origin top-left of the image; empty: whole image
  Vec2 pivot{0.5f, 0.5f};      // 0..1 within the region, origin bottom-left
  float pixelsPerUnit = 100;   // pixels of the image per world unit
};

}  // namespace engine
