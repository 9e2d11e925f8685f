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
  const TextStyle s = style();
  if (s.color.a <= 0) return;
  context.text->submit(context.list, context.key, text, s, layout.rect, layout.toScreen);
}

}  // namespace engine
