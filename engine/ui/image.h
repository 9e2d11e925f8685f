#pragma once
// Image: a coloured rectangle, or a sprite (a region of a PNG resource)
// stretched over the object's rectangle and tinted by the colour.
//
// The sprite's path is a resource path ("Sprites/button"), resolved through
// World::resources() to a .png file and loaded once through the canvas's
// TextureCache; its pivot and pixelsPerUnit do not matter here (the
// rectangle decides where and how big). A path that resolves to no file logs
// one warning and the image draws nothing. preserveAspect fits the sprite's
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

  void draw(CanvasDrawContext& context, const RectLayout& layout) override;

  // The rectangle drawn inside `rect` for a sprite of this pixel size.
  Rect drawnRect(Rect rect, Vec2 spriteSize) const;
  // Sets sizeDelta to the sprite region's size in pixels; false when the
  // sprite cannot be loaded.
  bool setNativeSize(TextureCache& textures);

 private:
  const Texture* texture(TextureCache& textures);

  TextureHandle texture_;
  std::string loadedPath_;  // the sprite path texture_ was loaded for
  std::string failedPath_;  // a path that did not load (not tried again)
};

}  // namespace engine
