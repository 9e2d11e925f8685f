#pragma once
// Anti-aliased masks for the shapes an Image draws without a sprite:
// rounded rectangles (filled, outlined, or as a soft shadow) cut into nine
// slices, and rings. Pure functions: white pixels whose alpha is the
// coverage, in texture pixels (one pixel per screen pixel at the canvas
// scale they are made for), so screen-aligned slices draw texel for texel.
//
// Nine-slice masks are square, side 2k + 2: the corners are the k x k tiles,
// the two middle rows and columns are straight edges that stretch.

#include <string>

#include "engine/render/render_types.h"

namespace engine::shape_texture {

struct NineSlice {
  RgbaImage image;
  int corner = 0;  // k: the side of a corner tile, texture pixels
  int pad = 0;     // pixels of the mask outside the shape (a shadow's reach)
};

// A rounded rectangle covering the whole mask with this corner radius;
// `band` > 0 keeps only an outline that wide inside the edge.
NineSlice roundedRect(float radius, float band);
// The soft shadow of a rounded rectangle: the mask reaches `softness`
// pixels beyond the shape (`pad`), fading like a gaussian blur.
NineSlice softShadow(float radius, float softness);

// A ring of `width` pixels inside a circle of `diameter` pixels, drawn
// clockwise from the top over `fill` (0..1) of the turn with a round head;
// with `fade` its alpha grows from 0 at the tail to 1 at the head.
RgbaImage ring(int diameter, float width, float fill, bool fade);

}  // namespace engine::shape_texture
