#pragma once
// Image: a coloured rectangle, or a sprite (a region of a PNG resource)
// stretched over the object's rectangle and tinted by the colour.
//
// Without a sprite the rectangle can be drawn as a shape, anti-aliased:
// rounded corners (cornerRadius), an outline inside the edge
// (outlineWidth, outlineColor), a soft drop shadow (shadowColor with alpha
// above 0, shadowOffset, shadowSoftness), or a ring (ringWidth > 0: a ring
// inside the rectangle's inscribed circle, drawn over fillAmount of the
// turn clockwise from the top, fading from its tail when fillFade). Sizes
// are canvas units. Shapes draw through small masks made once per shape
// and canvas scale (shape_textures.h) and kept in the TextureCache, cut
// into nine slices, so a screen-aligned panel draws as a few blits. The
// shadow and outline fade with the image (its alpha, its canvas groups).
// fillAmount is kept to 1/64 steps (each step is one more mask).
//
// The sprite's path is a resource path ("Sprites/button"), resolved through
// World::resources() to a .png file and loaded once through the canvas's
// TextureCache; its pivot and pixelsPerUnit do not matter here (the
// rectangle decides where and how big). A path that names no resource but a
// texture made at run time under that name (TextureCache::add: a downloaded
// picture, a screen capture) draws that texture. A path that resolves to
// neither logs one warning and the image draws nothing. preserveAspect fits the sprite's
// aspect inside the rectangle, centred.

#include <string>
#include <string_view>

#include "engine/base/shape.h"
#include "engine/render/texture_cache.h"
#include "engine/ui/graphic.h"

namespace engine {

class Image : public Graphic {
 public:
  std::string_view typeName() const override { return "Image"; }

  ImageRef sprite;  // empty path: a plain rectangle of the colour
  bool preserveAspect = false;

  // Shapes (used without a sprite).
  float cornerRadius = 0;  // clamped to half the shorter side
  float outlineWidth = 0;
  Color outlineColor = Color::black();
  Color shadowColor = Color::clear();
  Vec2 shadowOffset{0, -4};
  float shadowSoftness = 8;
  float ringWidth = 0;
  float fillAmount = 1;
  bool fillFade = false;

  void draw(CanvasDrawContext& context, const RectLayout& layout) override;

  // The rectangle drawn inside `rect` for a sprite of this pixel size.
  Rect drawnRect(Rect rect, Vec2 spriteSize) const;
  // Sets sizeDelta to the sprite region's size in pixels; false when the
  // sprite cannot be loaded.
  bool setNativeSize(TextureCache& textures);

 private:
  const Texture* texture(TextureCache& textures);
  // A generated mask by name, made once per TextureCache.
  struct Mask {
    std::string key;
    TextureHandle texture;
    int size = 0;  // side in pixels
  };
  void drawShape(CanvasDrawContext& context, const RectLayout& layout, Color color);

  Mask fill_, outline_, shadow_, ring_;

  TextureHandle texture_;
  std::string loadedPath_;  // the sprite path texture_ was loaded for
  std::string failedPath_;  // a path that did not load (not tried again)
};

}  // namespace engine
