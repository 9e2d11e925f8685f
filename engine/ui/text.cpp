#include "engine/ui/text.h"

#include "engine/base/console.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"

namespace engine {

std::string Text::resolvedFont() {
  if (font != fontPath_) {
    fontPath_ = font;
    fontFile_.clear();
    if (!font.empty()) {
      if (auto file = world().resources().resolve(font, {".ttf"})) fontFile_ = file->string();
      else console::warning("Text '" + gameObject().name() + "': no font resource '" + font + "'");
    }
  }
  return fontFile_;
}

TextStyle Text::style() {
  TextStyle s;
  s.font = resolvedFont();
  s.size = fontSize;
  s.color = drawColor();
  s.bold = bold;
  s.italic = italic;
  s.hAlign = hAlign;
  s.vAlign = vAlign;
  s.wrap = wrap;
  s.lineSpacing = lineSpacing;
  s.richText = richText;
  return s;
}

Vec2 Text::preferredSize(TextRenderer& renderer) {
  if (text.empty()) return {};
  return renderer.measureText(text, style(), wrap ? rectTransform().size().x : 0);
}

void Text::draw(CanvasDrawContext& context, const RectLayout& layout) {
  if (text.empty() || !context.text) return;
  // A font that is set but missing draws nothing, rather than the default.
  if (!font.empty() && resolvedFont().empty()) return;
  TextStyle s = style();
  // The alpha (the colour's, the tint's and the canvas groups') goes in as
  // a draw tint, so fading a text reuses its laid-out runs.
  const float alpha = s.color.a * context.alpha;
  if (alpha <= 0) return;
  s.color.a = 1;
  context.text->submit(context.list, context.key, text, s, layout.rect, layout.toScreen, BlendMode::Alpha,
                       Color{1, 1, 1, alpha});
}

}  // namespace engine
