/*
 * Turns styled text into textured quads. Marked-up text becomes tokens, then spans of one style,
 * then wrapped lines of runs, and each visible run is drawn from a cached texture. Layouts refer
 * to fonts by index into fonts_, which only grows until the destructor, so cached layouts keep
 * valid indices. A font index of -1 passes through every stage: it measures as zero and is skipped
 * when drawing. Both caches share one frame counter, so endFrame() has to run once per frame for
 * entries to age.
 */
#include "engine/render/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/base/console.h"
#include "engine/render/draw_list.h"
#include "engine/render/image_guard.h"
#include "engine/render/tessellate.h"

namespace engine {

// ---------------------------------------------------------------- markup

namespace {

enum class TagKind { Bold, Italic, Color, Size };

// raw views the caller's text with its angle brackets, so a tag that ends up inactive can be
// printed exactly as written. The text must outlive the tokens.
struct Token {
  enum Kind { Text, Open, Close } kind = Text;
  std::string_view raw;
  TagKind tag = TagKind::Bold;
  Color color;
  float size = 0;
  bool active = false;  // a tag matched with its partner
};

// Folds ASCII only, without the locale, so the bytes of multi-byte UTF-8 characters pass through
// unchanged.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Strips one pair of matching quotes, so "red" and 'red' both read as red. The length check keeps
// a lone quote character from counting as both ends.
std::string_view unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

// A tag's inside ("b", "/color", "size=40") as a token; false when it is not
// one of ours.
bool parseTag(std::string_view inside, Token& tok) {
  // On a false return tok may already be partly filled, so the caller has to discard it.
  if (inside.empty()) return false;
  const bool closing = inside.front() == '/';
  if (closing) inside.remove_prefix(1);
  const size_t eq = inside.find('=');
  // Without an equals sign eq is npos, and substr then takes the whole inside as the name.
  std::string_view name = inside.substr(0, eq);
  std::string_view value = eq == std::string_view::npos ? std::string_view{} : unquote(inside.substr(eq + 1));
  if (equalsNoCase(name, "b")) tok.tag = TagKind::Bold;
  else if (equalsNoCase(name, "i")) tok.tag = TagKind::Italic;
  else if (equalsNoCase(name, "color") || equalsNoCase(name, "colour")) tok.tag = TagKind::Color;
  else if (equalsNoCase(name, "size")) tok.tag = TagKind::Size;
  else return false;
  if (closing) {
    // A closing tag takes no value: </size> is accepted, </size=40> stays text.
    if (eq != std::string_view::npos) return false;
    tok.kind = Token::Close;
    return true;
  }
  tok.kind = Token::Open;
  switch (tok.tag) {
    case TagKind::Bold:
    case TagKind::Italic:
      return eq == std::string_view::npos;
    case TagKind::Color:
      return parseColor(value, tok.color);
    case TagKind::Size: {
      float v = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
      // The end check rejects trailing characters such as 40px. Writing !(v > 0) instead of v <= 0
      // also rejects NaN, which from_chars can parse, and infinity fails the upper bound. Sizes
      // between kMaxFontPixels and 4096 pass here and are clamped later by fontFor.
      if (ec != std::errc() || end != value.data() + value.size() || !(v > 0) || v > 4096) return false;
      tok.size = v;
      return true;
    }
  }
  return false;
}

bool sameStyle(const TextSpan& a, const TextSpan& b) {
  return a.color == b.color && a.size == b.size && a.bold == b.bold && a.italic == b.italic;
}

}  // namespace

// A leading # commits to the hex form; anything else is looked up by name, ignoring case. An
// unknown name leaves out untouched.
bool parseColor(std::string_view text, Color& out) {
  if (!text.empty() && text.front() == '#') return parseHexColor(text, out);
  struct Named {
    std::string_view name;
    Color color;
  };
  static constexpr Named kNames[] = {
      {"red", {1, 0, 0, 1}},        {"green", {0, 1, 0, 1}},   {"blue", {0, 0, 1, 1}},
      {"white", {1, 1, 1, 1}},      {"black", {0, 0, 0, 1}},   {"yellow", {1, 1, 0, 1}},
      {"cyan", {0, 1, 1, 1}},       {"magenta", {1, 0, 1, 1}}, {"orange", {1, 0.5f, 0, 1}},
      {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
  };
  for (const Named& n : kNames) {
    if (equalsNoCase(text, n.name)) {
      out = n.color;
      return true;
    }
  }
  return false;
}

// Works in three passes: cut the text into tokens, mark the tags that have a partner, then replay
// the tokens over a stack of styles. Pairing has to finish before any output, because whether an
// opening tag is markup or text depends on what follows it.
std::vector<TextSpan> parseRichText(std::string_view text, const TextStyle& base) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      const size_t close = text.find('>', i + 1);
      const size_t nextOpen = text.find('<', i + 1);
      // A tag counts only if its > comes before the next <. In 1<2<b>x the first < meets another <
      // first, so <2 becomes text and <b> is still recognised.
      if (close != std::string_view::npos && (nextOpen == std::string_view::npos || close < nextOpen)) {
        Token tok;
        if (parseTag(text.substr(i + 1, close - i - 1), tok)) {
          tok.raw = text.substr(i, close - i + 1);
          tokens.push_back(tok);
          i = close + 1;
          continue;
        }
      }
    }
    // Plain text up to the next '<' (at least this character).
    size_t end = text.find('<', i + 1);
    if (end == std::string_view::npos) end = text.size();
    Token tok;
    tok.raw = text.substr(i, end - i);
    tokens.push_back(tok);
    i = end;
  }

  // Pair tags; whatever stays unpaired reads as text.
  std::vector<size_t> open;
  // A closing tag is compared only with the innermost open one. In <b>x<i>y</b> the </b> meets i
  // on top of the stack, so nothing pairs and the whole string reads as text. Active pairs are
  // therefore properly nested, which lets the last pass pop styles without checking the tag.
  for (size_t k = 0; k < tokens.size(); ++k) {
    if (tokens[k].kind == Token::Open) {
      open.push_back(k);
    } else if (tokens[k].kind == Token::Close && !open.empty() && tokens[open.back()].tag == tokens[k].tag) {
      tokens[open.back()].active = true;
      tokens[k].active = true;
      open.pop_back();
    }
  }

  std::vector<TextSpan> spans;
  // The bottom entry is the base style and is never popped, so styles.back() is valid throughout.
  std::vector<TextSpan> styles{TextSpan{{}, base.color, base.size, base.bold, base.italic}};
  auto append = [&](std::string_view s) {
    if (s.empty()) return;
    // Extending the previous span keeps neighbours different in style: a<b></b>c gives one span,
    // ac, because the empty bold stretch adds nothing.
    if (!spans.empty() && sameStyle(spans.back(), styles.back())) {
      spans.back().text.append(s);
    } else {
      TextSpan span = styles.back();
      span.text.assign(s);
      spans.push_back(std::move(span));
    }
  };
  for (const Token& tok : tokens) {
    if (tok.kind == Token::Text || !tok.active) {
      append(tok.raw);
    } else if (tok.kind == Token::Open) {
      // A new style starts as a copy of the enclosing one and changes one property, so nested tags
      // add up and popping restores the outer style whole.
      TextSpan s = styles.back();
      switch (tok.tag) {
        case TagKind::Bold: s.bold = true; break;
        case TagKind::Italic: s.italic = true; break;
        case TagKind::Color: s.color = tok.color; break;
        case TagKind::Size: s.size = tok.size; break;
      }
      styles.push_back(s);
    } else if (styles.size() > 1) {
      styles.pop_back();
    }
  }
  return spans;
}

// ---------------------------------------------------------------- fonts

FontFamily FontFamily::dejaVuSans(const std::string& extraFolder) {
  std::vector<std::filesystem::path> folders = {
      "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
      "/usr/local/share/fonts/dejavu",   "/usr/local/share/fonts",  "/Library/Fonts",
  };
  if (!extraFolder.empty()) folders.emplace_back(extraFolder);
  std::error_code ec;
  for (const auto& dir : folders) {
    // Only the regular file is required. A missing variant stays an empty string, which fontFor
    // replaces with a synthetic style. The error_code overload makes an unreadable folder count as
    // absent instead of throwing.
    if (!std::filesystem::exists(dir / "DejaVuSans.ttf", ec)) continue;
    FontFamily f;
    f.regular = (dir / "DejaVuSans.ttf").string();
    auto variant = [&](const char* file) {
      auto p = dir / file;
      return std::filesystem::exists(p, ec) ? p.string() : std::string{};
    };
    f.bold = variant("DejaVuSans-Bold.ttf");
    f.italic = variant("DejaVuSans-Oblique.ttf");
    f.boldItalic = variant("DejaVuSans-BoldOblique.ttf");
    return f;
  }
  return {};
}

struct TextRenderer::FontFace {
  TtfFontPtr font;
  std::string key;
  int ascent = 0;
  int height = 0;
  int lineSkip = 0;
};

// font indexes fonts_, or is -1 when no font could be opened; x is measured from the left edge of
// the line.
struct LaidRun {
  int font = -1;
  std::string text;
  float x = 0;
  Color color;
};

struct LaidLine {
  std::vector<LaidRun> runs;
  float width = 0;
  float top = 0;       // distance from the top of the block
  float height = 0;
  float baseline = 0;  // distance from the line's top
};

// Holds no alignment and no box position; submit() applies those, so one layout serves every
// placement. size.x is the widest line.
struct TextRenderer::Layout {
  std::vector<LaidLine> lines;
  Vec2 size;
};

template <class V>
V* TextRenderer::Lru<V>::find(const std::string& key, uint64_t frame) {
  auto it = index.find(key);
  if (it == index.end()) return nullptr;
  // splice relinks the node without moving it in memory, so the iterators held in index stay
  // valid.
  nodes.splice(nodes.begin(), nodes, it->second);
  it->second->frame = frame;
  return &it->second->value;
}

template <class V>
V& TextRenderer::Lru<V>::insert(std::string key, V value, uint64_t frame) {
  // An entry with the same key is removed first; otherwise its node would stay in the list with no
  // index entry pointing at it.
  if (auto it = index.find(key); it != index.end()) {
    nodes.erase(it->second);
    index.erase(it);
  }
  nodes.push_front(Node{key, std::move(value), frame});
  index[std::move(key)] = nodes.begin();
  return nodes.front().value;
}

template <class V>
void TextRenderer::Lru<V>::trim(size_t limit, uint64_t frame) {
  // The list is ordered by last use, so once the back entry belongs to the current frame all the
  // others do too and the loop can stop. The cache may therefore stay above its limit after a busy
  // frame.
  while (nodes.size() > limit && nodes.back().frame != frame) {
    index.erase(nodes.back().key);
    nodes.pop_back();
  }
}

TextRenderer::TextRenderer(SDL_Renderer* renderer, bool filterLinear)
    : renderer_(renderer), filterLinear_(filterLinear) {
  // TTF_Init and TTF_Quit are reference-counted by SDL_ttf.
  ttfReady_ = TTF_Init() == 0;
  if (!ttfReady_) console::warning(std::string("text: SDL_ttf cannot start: ") + TTF_GetError());
  family_ = FontFamily::dejaVuSans();
}

// Fonts have to be closed while SDL_ttf is still running. Left to member destruction, they would
// be closed only after TTF_Quit.
TextRenderer::~TextRenderer() {
  runs_ = {};
  layouts_ = {};
  fonts_.clear();
  if (ttfReady_) TTF_Quit();
}

// The layout key holds style.font, which is empty for the default family, so old layouts would
// otherwise still be found with the previous family's fonts. Run textures can stay, since their
// keys contain the actual font file.
void TextRenderer::setDefaultFamily(FontFamily family) {
  family_ = std::move(family);
  layouts_ = {};
}

// New limits take effect at the next endFrame(); nothing is evicted here.
void TextRenderer::setCacheLimits(size_t runTextures, size_t layouts) {
  runLimit_ = runTextures;
  layoutLimit_ = layouts;
}

size_t TextRenderer::cachedRunCount() const { return runs_.nodes.size(); }
size_t TextRenderer::cachedLayoutCount() const { return layouts_.nodes.size(); }

// Trimming comes before the increment, so entries used in the frame that is ending still match
// frame_ and are kept. They become evictable at the next call unless used again.
void TextRenderer::endFrame() {
  runs_.trim(runLimit_, frame_);
  layouts_.trim(layoutLimit_, frame_);
  ++frame_;
}

// Finds or opens the font for one file, whole pixel size and synthetic style, and returns its
// index in fonts_ or -1. Failures are remembered too, so a missing file is not tried again for
// every layout.
int TextRenderer::fontFor(const TextStyle& style, float size, bool bold, bool italic) {
  if (!ttfReady_) return -1;
  // Sizes come from documents; a glyph of a 4096-pixel font alone takes megabytes.
  const int px = std::isfinite(size) ? static_cast<int>(std::lround(std::clamp(size, 1.0f, kMaxFontPixels))) : 1;
  std::string file;
  int synth = TTF_STYLE_NORMAL;
  if (style.font.empty()) {
    if (!family_.valid()) {
      // Real keys contain an @, so the empty key is free to record that this warning was given;
      // emplace reports true only the first time.
      if (fontIndex_.emplace("", -1).second) console::warning("text: no default font (DejaVu Sans) installed");
      return -1;
    }
    const std::string& variant =
        bold && italic ? family_.boldItalic : bold ? family_.bold : italic ? family_.italic : family_.regular;
    file = variant.empty() ? family_.regular : variant;
    // The fallback is the regular file with both flags applied. If only the bold italic file is
    // missing, bold italic text is synthesised from regular, not from the bold file.
    if (variant.empty()) synth = (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0);
  } else {
    file = style.font;
    synth = (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0);
  }
  // The style is part of the key because TTF_SetFontStyle changes the font object itself: plain
  // and bold text from one file need two opened fonts. Bold at 32 pixels gives a key like
  // name.ttf@32#1.
  std::string key = file + "@" + std::to_string(px) + "#" + std::to_string(synth);
  if (auto it = fontIndex_.find(key); it != fontIndex_.end()) return it->second;
  TtfFontPtr font(TTF_OpenFont(file.c_str(), px));
  if (!font) {
    console::warning("text: cannot open font " + file + ": " + TTF_GetError());
    fontIndex_[key] = -1;
    return -1;
  }
  TTF_SetFontStyle(font.get(), synth);
  auto face = std::make_unique<FontFace>();
  face->ascent = TTF_FontAscent(font.get());
  face->height = TTF_FontHeight(font.get());
  face->lineSkip = TTF_FontLineSkip(font.get());
  face->font = std::move(font);
  face->key = key;
  fonts_.push_back(std::move(face));
  const int idx = static_cast<int>(fonts_.size()) - 1;
  fontIndex_[key] = idx;
  return idx;
}

// ---------------------------------------------------------------- layout

namespace {

// Byte count of a UTF-8 character from its first byte: 0xC3 gives 2, 0xE2 gives 3, 0xF0 gives 4. A
// stray continuation or invalid byte counts as 1, so a scan over malformed text still moves
// forward.
size_t utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;
}

// Newlines are left out because buildLayout ends the line on them itself. A non-breaking space is
// not matched either, so it stays inside its word.
bool isSpace(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Splits the spans into words and spaces, fills lines greedily, then merges the pieces of each
// line into runs and gives them positions. Empty text gives a layout without lines.
std::shared_ptr<TextRenderer::Layout> TextRenderer::buildLayout(std::string_view text, const TextStyle& style,
                                                                 float wrapWidth) {
  auto out = std::make_shared<Layout>();
  std::vector<TextSpan> spans;
  if (style.richText) {
    spans = parseRichText(text, style);
  } else if (!text.empty()) {
    spans.push_back({std::string(text), style.color, style.size, style.bold, style.italic});
  }
  if (spans.empty()) return out;
  const bool wrap = style.wrap && wrapWidth > 0;

  struct Piece {
    int font;
    Color color;
    std::string text;
    float width;
    bool space;
  };
  auto measure = [&](int font, const std::string& s) -> float {
    if (font < 0 || s.empty()) return 0;
    int w = 0, h = 0;
    TTF_SizeUTF8(fonts_[static_cast<size_t>(font)]->font.get(), s.c_str(), &w, &h);
    return static_cast<float>(w);
  };

  std::vector<std::vector<Piece>> lines;
  std::vector<Piece> line;
  float lineWidth = 0;
  bool lineHasWord = false;
  // Dropping trailing spaces keeps them out of the line width, so they do not shift centred or
  // right-aligned text. A line left with no pieces is still stored and becomes a blank line.
  auto endLine = [&] {
    while (!line.empty() && line.back().space) line.pop_back();
    lines.push_back(std::move(line));
    line.clear();
    lineWidth = 0;
    lineHasWord = false;
  };

  // Words are collected until a space, newline or the end of the text, so a word with a bold half
  // is measured and wrapped as one unit.
  std::vector<Piece> word;  // a word may cross style changes
  float wordWidth = 0;
  auto placeWord = [&] {
    if (word.empty()) return;
    // With a wrap width of 100, a word of 40 after 70 pixels of text starts a new line.
    // lineHasWord, not the width, decides: a line holding only leading spaces is not ended here,
    // which keeps the indentation with its word.
    if (wrap && lineHasWord && lineWidth + wordWidth > wrapWidth) {
      endLine();
    }
    if (wrap && wordWidth > wrapWidth - lineWidth) {
      // Longer than a whole line: break between characters.
      for (Piece& p : word) {
        std::string acc;
        size_t k = 0;
        while (k < p.text.size()) {
          // The minimum guards against a multi-byte character cut off at the end of the piece.
          const size_t n = std::min(utf8Length(static_cast<unsigned char>(p.text[k])), p.text.size() - k);
          std::string candidate = acc + p.text.substr(k, n);
          // The last condition lets a character wider than the whole wrap width stand alone on its
          // line; without it, an empty line would be emitted before each such character.
          if (lineWidth + measure(p.font, candidate) > wrapWidth && (lineWidth > 0 || !acc.empty())) {
            if (!acc.empty()) line.push_back({p.font, p.color, acc, measure(p.font, acc), false});
            endLine();
            candidate = p.text.substr(k, n);
          }
          acc = std::move(candidate);
          k += n;
        }
        if (!acc.empty()) {
          float w = measure(p.font, acc);
          line.push_back({p.font, p.color, std::move(acc), w, false});
          lineWidth += w;
          lineHasWord = true;
        }
      }
    } else {
      for (Piece& p : word) line.push_back(std::move(p));
      lineWidth += wordWidth;
      lineHasWord = true;
    }
    word.clear();
    wordWidth = 0;
  };

  for (const TextSpan& span : spans) {
    const int font = fontFor(style, span.size, span.bold, span.italic);
    size_t k = 0;
    const std::string& s = span.text;
    while (k < s.size()) {
      if (s[k] == '\n') {
        placeWord();
        endLine();
        ++k;
        continue;
      }
      const bool space = isSpace(s[k]);
      size_t e = k;
      while (e < s.size() && s[e] != '\n' && isSpace(s[e]) == space) ++e;
      std::string piece = s.substr(k, e - k);
      if (space) {
        // A space completes the pending word, which must go on the line before the space does, or
        // the two would swap places.
        placeWord();
        const float w = measure(font, piece);
        line.push_back({font, span.color, std::move(piece), w, true});
        lineWidth += w;
      } else {
        const float w = measure(font, piece);
        word.push_back({font, span.color, std::move(piece), w, false});
        wordWidth += w;
      }
      k = e;
    }
  }
  // The last word has no space after it to place it. endLine then runs unconditionally, so text
  // ending in a newline gets a final blank line: "a\n" lays out as two lines.
  placeWord();
  endLine();

  // Merge pieces of one style into runs, then measure each run whole.
  const int baseFont = fontFor(style, style.size, style.bold, style.italic);
  float y = 0;
  for (auto& pieces : lines) {
    LaidLine laid;
    for (Piece& p : pieces) {
      // Runs merge on font and colour, the two things that affect drawing. Spaces join the words
      // around them, so a plain line usually needs a single texture.
      if (!laid.runs.empty() && laid.runs.back().font == p.font && laid.runs.back().color == p.color) {
        laid.runs.back().text += p.text;
      } else {
        laid.runs.push_back({p.font, std::move(p.text), 0, p.color});
      }
    }
    float x = 0;
    int ascent = 0, lineSkip = 0;
    for (LaidRun& run : laid.runs) {
      run.x = x;
      // Kerning can make the merged text differ in width from the sum of its pieces, so positions
      // follow the same string that runTexture renders.
      x += measure(run.font, run.text);
      if (run.font >= 0) {
        // The largest ascent sets the shared baseline: with ascents of 30 and 24, submit() lowers
        // the smaller run by 6 so that both stand on it.
        ascent = std::max(ascent, fonts_[static_cast<size_t>(run.font)]->ascent);
        lineSkip = std::max(lineSkip, fonts_[static_cast<size_t>(run.font)]->lineSkip);
      }
    }
    // A line without a usable run, such as a blank one, takes the base font's height, so empty
    // lines still take up space.
    if (lineSkip == 0 && baseFont >= 0) {
      ascent = fonts_[static_cast<size_t>(baseFont)]->ascent;
      lineSkip = fonts_[static_cast<size_t>(baseFont)]->lineSkip;
    }
    laid.width = x;
    laid.baseline = static_cast<float>(ascent);
    laid.height = static_cast<float>(lineSkip);
    laid.top = y;
    // Spacing applies between lines and not after the last. Two lines of height 40 at spacing 1.5
    // have tops 0 and 60 and a total height of 100.
    y += laid.height * style.lineSpacing;
    out->size.x = std::max(out->size.x, laid.width);
    out->lines.push_back(std::move(laid));
  }
  if (!out->lines.empty()) out->size.y = out->lines.back().top + out->lines.back().height;
  return out;
}

const TextRenderer::Layout& TextRenderer::layout(std::string_view text, const TextStyle& style, float wrapWidth) {
  // With wrapping off the width has no effect on the result, so setting it to 0 lets boxes of
  // different widths share one cache entry.
  if (!style.wrap) wrapWidth = 0;
  std::string key;
  key.reserve(text.size() + style.font.size() + 96);
  key.append(text);
  key += '\x1f';
  key += style.font;
  Rgba8 c = toRgba8(style.color);
  char buf[128];
  // Every style field that buildLayout reads must be in this key, or a change to it would return a
  // stale layout. Alignment is left out because submit() applies it afterwards.
  std::snprintf(buf, sizeof buf, "\x1f%g|%d%d%d|%02x%02x%02x%02x|%g|%g", static_cast<double>(style.size),
                style.bold ? 1 : 0, style.italic ? 1 : 0, style.richText ? 1 : 0, c.r, c.g, c.b, c.a,
                static_cast<double>(style.lineSpacing), static_cast<double>(wrapWidth));
  key += buf;
  if (auto* found = layouts_.find(key, frame_)) return **found;
  ++layoutsBuilt_;
  return *layouts_.insert(std::move(key), buildLayout(text, style, wrapWidth), frame_);
}

// Uses the same cache as submit(), so measuring first and then drawing with the same style and
// width builds the layout once.
Vec2 TextRenderer::measureText(std::string_view text, const TextStyle& style, float wrapWidth) {
  return layout(text, style, wrapWidth).size;
}

TextureHandle TextRenderer::runTexture(int font, const std::string& text) {
  const FontFace& face = *fonts_[static_cast<size_t>(font)];
  // The colour is not in the key: the glyphs are rendered white and coloured through the quad, so
  // runs of different colours share a texture.
  std::string key = face.key + '\x1f' + text;
  if (auto* found = runs_.find(key, frame_)) return found->get();
  // A run's picture obeys the image guard's limits: a long line at a huge
  // size (sizes come from documents) would otherwise take gigabytes.
  int w = 0, h = 0;
  const ImageLimits limits;
  // The size is checked before rendering, so the large surface is never allocated. Each side is
  // checked as well as the area, since a long thin run can pass the pixel limit and still be too
  // wide.
  if (TTF_SizeUTF8(face.font.get(), text.c_str(), &w, &h) != 0 || w > limits.maxSide || h > limits.maxSide ||
      static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > limits.maxPixels) {
    if (!warnedOversizedRun_) {
      warnedOversizedRun_ = true;
      console::warning("text: a run of " + std::to_string(w) + " x " + std::to_string(h) +
                       " pixels is larger than a texture may be; it is not drawn");
    }
    return {};
  }
  SdlSurfacePtr surface(TTF_RenderUTF8_Blended(face.font.get(), text.c_str(), SDL_Color{255, 255, 255, 255}));
  std::unique_ptr<Texture> tex;
  if (surface) tex = Texture::fromSurface(renderer_, surface.get(), key, filterLinear_);
  // A failure is not cached, so the next draw of this run tries again.
  if (!tex) return {};
  return runs_.insert(std::move(key), std::move(tex), frame_).get();
}

void TextRenderer::submit(DrawList& list, DrawKey key, std::string_view text, const TextStyle& style, Rect box,
                          const Affine2& model, BlendMode blend, Color tint) {
  const Layout& laid = layout(text, style, box.width);
  if (laid.lines.empty()) return;
  // y points up, so the block's top is the box's upper edge. For Middle, a text of height 40 in a
  // box from 0 to 100 gets a top of 70 and covers 30 to 70.
  float blockTop = box.y + box.height;
  switch (style.vAlign) {
    case VAlign::Top: break;
    case VAlign::Middle: blockTop = box.y + box.height * 0.5f + laid.size.y * 0.5f; break;
    case VAlign::Bottom: blockTop = box.y + laid.size.y; break;
  }
  Mesh mesh;
  for (const LaidLine& line : laid.lines) {
    float lineX = box.x;
    // Also works for a zero width: centring moves the line left by half its own width, and right
    // alignment by all of it.
    if (style.hAlign == HAlign::Centre) lineX += (box.width - line.width) * 0.5f;
    if (style.hAlign == HAlign::Right) lineX += box.width - line.width;
    for (const LaidRun& run : line.runs) {
      // A run of only spaces or tabs has nothing to show; its width is already counted in the x of
      // the runs after it.
      if (run.font < 0 || run.text.find_first_not_of(" \t") == std::string::npos) continue;
      TextureHandle tex = runTexture(run.font, run.text);
      const Texture* t = tex.get();
      if (!t) continue;
      const FontFace& face = *fonts_[static_cast<size_t>(run.font)];
      // Rounding to whole text pixels keeps texels aligned with screen pixels under a whole-pixel
      // translation; fractional positions would blur the glyphs when filtering is linear.
      const float x0 = std::round(lineX + run.x);
      const float top = std::round(blockTop - line.top - (line.baseline - static_cast<float>(face.ascent)));
      const float w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
      // appendQuad only adds to the mesh, so without clearing, earlier runs would be drawn again
      // with this run's texture.
      mesh.clear();
      appendQuad(mesh, {x0, top - h, w, h}, run.color);
      list.submitMesh(key, mesh, model, tint, tex, blend);
    }
  }
}

}  // namespace engine
