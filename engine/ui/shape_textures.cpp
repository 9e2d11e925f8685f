/*
 * Paints white masks whose alpha carries the shape, so that the colour can be applied when they
 * are drawn. roundedRect() and softShadow() turn the signed distance from a pixel's centre to a
 * rounded box into alpha. Their side is 2 * corner + 2, which the slicing in Image relies on to
 * recover the corner from the texture's width. ring() works from angle and radius instead. Sizes
 * are mask pixels.
 */
#include "engine/ui/shape_textures.h"

#include <algorithm>
#include <cmath>

namespace engine::shape_texture {

namespace {

constexpr float kPi = 3.14159265358979f;

// Signed distance from p to a rounded box centred at c with half size h.
float roundedBoxDistance(float px, float py, float cx, float cy, float hx, float hy, float r) {
  // Folding the point around the centre lets one formula serve all four corners; the result is
  // negative inside the box.
  const float qx = std::abs(px - cx) - (hx - r);
  const float qy = std::abs(py - cy) - (hy - r);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float coverage(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

RgbaImage blank(int w, int h) { return RgbaImage::filled(w, h, Rgba8{255, 255, 255, 0}); }

void setAlpha(RgbaImage& img, int x, int y, float a) {
  img.set(x, y, Rgba8{255, 255, 255, toByte(a)});
}

}  // namespace

NineSlice roundedRect(float radius, float band) {
  radius = std::max(radius, 0.0f);
  NineSlice out;
  // The extra pixel keeps the curve and the band's inner edge out of the two middle pixels. Radius
  // 8 without a band gives corner 9 and a 20 pixel mask.
  out.corner = static_cast<int>(std::ceil(std::max(radius, band))) + 1;
  const int size = out.corner * 2 + 2;
  out.image = blank(size, size);
  const float half = static_cast<float>(size) * 0.5f;
  const float r = std::min(radius, half);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float d = roundedBoxDistance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, half, half,
                                         half, half, r);
      float a = coverage(d);
      // Subtracting the shape shrunk by band leaves a frame. With band 2, a pixel 1 inside the
      // edge keeps 1 - 0 = 1 and one 5 inside gets 1 - 1 = 0.
      if (band > 0) a -= coverage(d + band);
      setAlpha(out.image, x, y, std::max(a, 0.0f));
    }
  }
  return out;
}

NineSlice softShadow(float radius, float softness) {
  radius = std::max(radius, 0.0f);
  softness = std::max(softness, 1.0f);
  NineSlice out;
  out.pad = static_cast<int>(std::ceil(softness));
  // Holds the padding outside the edge plus the longer of curve and blur inside it: radius 8 and
  // softness 8 give 8 + 8 + 1 = 17, a 36 pixel mask.
  out.corner = out.pad + static_cast<int>(std::ceil(std::max(radius, softness))) + 1;
  const int size = out.corner * 2 + 2;
  out.image = blank(size, size);
  const float half = static_cast<float>(size) * 0.5f;
  const float inner = half - static_cast<float>(out.pad);
  const float r = std::min(radius, inner);
  // A blurred edge: the share of a gaussian (sigma = softness / 2.5) on the
  // inside of the edge, which is exact for straight edges.
  const float sigma = softness / 2.5f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float d = roundedBoxDistance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, half, half,
                                         inner, inner, r);
      // Alpha is 0.5 on the edge and about 0.006 at softness pixels outside it, so the shadow has
      // all but faded where the mask ends.
      const float a = 0.5f * std::erfc(d / (sigma * std::sqrt(2.0f)));
      setAlpha(out.image, x, y, a);
    }
  }
  return out;
}

RgbaImage ring(int diameter, float width, float fill, bool fade) {
  diameter = std::max(diameter, 2);
  fill = std::clamp(fill, 0.0f, 1.0f);
  RgbaImage img = blank(diameter, diameter);
  const float c = static_cast<float>(diameter) * 0.5f;
  width = std::clamp(width, 1.0f, c);
  const float mid = c - width * 0.5f;  // radius of the band's centre line
  const float headAngle = fill * 2 * kPi;
  // Centre of the rounded head. A fill of 0.25 puts it at the right, (c + mid, c); the cosine is
  // subtracted because image rows run downwards.
  const float headX = c + mid * std::sin(headAngle), headY = c - mid * std::cos(headAngle);
  for (int y = 0; y < diameter; ++y) {
    for (int x = 0; x < diameter; ++x) {
      // y grows downwards in the image; angles run clockwise from the top.
      const float dx = static_cast<float>(x) + 0.5f - c, dy = c - (static_cast<float>(y) + 0.5f);
      const float r = std::sqrt(dx * dx + dy * dy);
      const float band = coverage(std::abs(r - mid) - width * 0.5f);
      float angle = std::atan2(dx, dy);
      // atan2 answers -pi to pi, so the left half is shifted to continue clockwise past the
      // bottom.
      if (angle < 0) angle += 2 * kPi;
      const float along = angle / (2 * kPi);  // 0..1 clockwise from the top
      float a = 0;
      if (fill >= 1) {
        a = band * (fade ? along : 1.0f);
      } else if (along <= fill) {
        // Feather the tail end by a pixel along the arc.
        const float tail = std::clamp(angle * mid + 0.5f, 0.0f, 1.0f);
        a = band * tail * (fade && fill > 0 ? along / fill : 1.0f);
      }
      if (fill > 0) {
        const float hx = static_cast<float>(x) + 0.5f - headX, hy = static_cast<float>(y) + 0.5f - headY;
        // Taking the larger value keeps the alpha from adding up where the round head overlaps the
        // band.
        a = std::max(a, coverage(std::sqrt(hx * hx + hy * hy) - width * 0.5f));
      }
      setAlpha(img, x, y, a);
    }
  }
  return img;
}

}  // namespace engine::shape_texture
