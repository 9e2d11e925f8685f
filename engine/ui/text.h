#pragma once
// Text: UTF-8 text laid out inside the object's rectangle by the render
// backend's TextRenderer (wrapping at the rectangle's width, alignment,
// and the markup of engine/render/text.h when richText is on).
//
// Sizes are canvas units: fontSize 32 is 32 pixels on a canvas of scale 1
// (the run textures are rendered at the font size and mapped by the canvas
// scale). `font` is a resource path to a .ttf file; empty uses the default
// family. Text outside the rectangle is not clipped (a RectMask2D above it
// clips it). The colour's alpha is applied when the runs are drawn, so a
// fade of the alpha (tweenAlpha, a CanvasGroup) does not lay the text out
// again; a change of its red, green or blue does.

#include <string>
#include <string_view>

#include "engine/render/text.h"
#include "engine/ui/graphic.h"

namespace engine {

class Text : public Graphic {
 public:
  std::string_view typeName() const override { return "Text"; }

  std::string text;
  std::string font;  // resource path of a .ttf; empty: the default family
  float fontSize = 32;
  bool bold = false;
  bool italic = false;
  HAlign hAlign = HAlign::Left;
  VAlign vAlign = VAlign::Top;
  bool wrap = true;
  bool richText = true;
  float lineSpacing = 1.0f;

  void draw(CanvasDrawContext& context, const RectLayout& layout) override;
  // The style the text draws with (font resolved, colour = drawColor()).
  TextStyle style();
  // Size of the laid-out text in canvas units, wrapped at the rectangle's
  // width when wrapping.
  Vec2 preferredSize(TextRenderer& renderer);

 private:
  std::string resolvedFont();

  std::string fontPath_;  // `font` as last resolved
  std::string fontFile_;
};

}  // namespace engine
