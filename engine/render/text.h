#pragma once
// Text through SDL2_ttf: fonts by file and pixel size, layout with wrapping
// and alignment, a small rich-text markup, and cached run textures.
//
// Units: text sizes, boxes and measurements are text pixels (a font of size
// 32 has a 32-pixel em). A text box is given in local units with its origin
// at the bottom-left and y up, like every other local shape; the model
// transform maps it to the screen, so with a pure translation one text
// pixel is one screen pixel.
//
// Markup (when TextStyle::richText): <b>..</b>, <i>..</i>,
// <color=#RRGGBB>, <color=#RRGGBBAA>, <color=red>..</color> (red, green,
// blue, white, black, yellow, cyan, magenta, orange, grey/gray),
// <size=N>..</size> in pixels. Tags nest. A tag that is unknown, malformed,
// never closed, or closed out of order is shown as plain text.
//
// Fonts: TextStyle::font names a .ttf file; empty picks the default family
// (DejaVu Sans, looked up at run time in the system font folders), whose
// Bold, Oblique and BoldOblique files serve <b> and <i>. A custom font gets
// SDL_ttf's synthetic bold/italic instead. A font that cannot be opened logs
// one warning and draws nothing.
//
// Caches: each laid-out text and each rendered run (one texture per line
// piece of one style, rendered white and tinted when drawn) is kept in an
// LRU cache keyed by content and style. Entries unused for a frame are
// evicted beyond the limits at endFrame(), which the renderer calls from
// end(); entries used in the current frame are never evicted, so handles
// submitted to a draw list stay valid until the flush. Main thread only.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/render_types.h"
#include "engine/render/sdl_handles.h"
#include "engine/render/texture_cache.h"

namespace engine {

class DrawList;

enum class HAlign { Left, Centre, Right };
enum class VAlign { Top, Middle, Bottom };

struct FontFamily {
  std::string regular, bold, italic, boldItalic;  // font files
  bool valid() const { return !regular.empty(); }
  // DejaVu Sans from the system font folders (Debian's fonts-dejavu-core),
  // then from `extraFolder` when given; empty when not installed.
  static FontFamily dejaVuSans(const std::string& extraFolder = {});
};

// Font sizes are clamped to 1..kMaxFontPixels pixels when a font is opened.
constexpr float kMaxFontPixels = 1024;

struct TextStyle {
  std::string font;  // .ttf file; empty: the default family
  float size = 32;   // pixels
  Color color = Color::white();
  bool bold = false;
  bool italic = false;
  HAlign hAlign = HAlign::Left;
  VAlign vAlign = VAlign::Top;
  bool wrap = true;          // wrap lines at the box width (when it is > 0)
  float lineSpacing = 1.0f;  // times the font's line height
  bool richText = true;
};

// One stretch of text of one style, after markup parsing.
struct TextSpan {
  std::string text;
  Color color;
  float size = 32;
  bool bold = false;
  bool italic = false;
};

// Splits marked-up text into styled spans starting from `base` (pure; no
// fonts needed). Adjacent spans always differ in style.
std::vector<TextSpan> parseRichText(std::string_view text, const TextStyle& base);
// "#RRGGBB", "#RRGGBBAA" or a colour name; false when it is none of those.
bool parseColor(std::string_view text, Color& out);

class TextRenderer {
 public:
  TextRenderer(SDL_Renderer* renderer, bool filterLinear);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  void setDefaultFamily(FontFamily family);
  const FontFamily& defaultFamily() const { return family_; }

  // Size of the laid-out text in text pixels; lines wrap at wrapWidth when
  // it is > 0 and style.wrap is set.
  Vec2 measureText(std::string_view text, const TextStyle& style, float wrapWidth = 0);
  // Lays `text` out inside `box` (local units, bottom-left origin) and
  // submits one textured quad per run. Text overflowing the box is not
  // clipped (use a draw-list clip). A zero-width box anchors the lines at
  // box.x according to the horizontal alignment and does not wrap.
  // `tint` multiplies every run's colour when drawn: it is not part of the
  // layout, so a fade that changes only the tint reuses the cached layout
  // (TextStyle::color is, and changing it lays the text out anew).
  void submit(DrawList& list, DrawKey key, std::string_view text, const TextStyle& style, Rect box,
              const Affine2& model = Affine2::identity(), BlendMode blend = BlendMode::Alpha,
              Color tint = Color::white());
  // Layouts built so far (cache misses), for tests and benchmarks.
  uint64_t layoutsBuilt() const { return layoutsBuilt_; }

  void setCacheLimits(size_t runTextures, size_t layouts);
  size_t cachedRunCount() const;
  size_t cachedLayoutCount() const;
  void endFrame();

  struct Layout;

 private:
  struct FontFace;
  struct RunEntry;
  int fontFor(const TextStyle& style, float size, bool bold, bool italic);
  const Layout& layout(std::string_view text, const TextStyle& style, float wrapWidth);
  std::shared_ptr<Layout> buildLayout(std::string_view text, const TextStyle& style, float wrapWidth);
  TextureHandle runTexture(int font, const std::string& text);

  SDL_Renderer* renderer_;
  bool filterLinear_;
  bool ttfReady_ = false;
  FontFamily family_;
  std::vector<std::unique_ptr<FontFace>> fonts_;
  std::unordered_map<std::string, int> fontIndex_;  // "file@size#style" -> fonts_ index, -1 failed

  template <class V>
  struct Lru {
    struct Node {
      std::string key;
      V value;
      uint64_t frame;
    };
    std::list<Node> nodes;  // most recently used first
    std::unordered_map<std::string, typename std::list<Node>::iterator> index;
    V* find(const std::string& key, uint64_t frame);
    V& insert(std::string key, V value, uint64_t frame);
    void trim(size_t limit, uint64_t frame);
  };
  Lru<std::shared_ptr<Layout>> layouts_;
  Lru<std::unique_ptr<Texture>> runs_;
  size_t runLimit_ = 256;
  size_t layoutLimit_ = 256;
  bool warnedOversizedRun_ = false;
  uint64_t frame_ = 0;
  uint64_t layoutsBuilt_ = 0;
};

}  // namespace engine
