#pragma once
// The render target: an SDL renderer drawing either into a desktop window or
// headless into an offscreen RGBA surface through SDL's software renderer
// (no display and no SDL video initialisation needed for the latter).
//
// Coordinates (see render_types.h): every position handed to the renderer
// is in screen pixels with the origin at the BOTTOM-LEFT of the target, y
// up; the renderer flips to SDL's top-left origin itself. Screen pixels are
// output pixels: on a high-DPI window they are finer than window points
// (windowPointToScreen converts input coordinates).
//
// Frame contract, all on the thread that created the renderer (SDL
// renderers are single-threaded):
//   renderer->begin(background);   // reads the output size, clears, resets the clip
//   ... drawMesh / drawScreenTriangles / DrawList::flush ...
//   renderer->readPixels();        // optional, before end() (after end() only headless)
//   renderer->end();               // flushes; a window presents
//
// The renderer owns the texture cache and the text renderer, so their SDL
// textures always die before the SDL renderer; handles to textures read as
// empty once the renderer is gone.
//
// Software backend: SDL's software triangle filler costs per pixel of each
// triangle's bounding box and blends through a scratch surface, so on that
// backend quads that are screen-aligned (the Mesh::addQuad pattern with
// uniform colour and axis-aligned texture coordinates) are drawn as rect
// fills and blits instead, fully opaque alpha-blended draws use no blending
// (same result), and textured triangles too large for SDL 2.26's fixed-point
// filler are subdivided. Textures there sample nearest; GPU backends filter
// linearly. The software filler snaps vertices to whole pixels towards the
// top-left of the screen (an edge at x = 10.7 starts at column 10, one at
// y = 6.3 at row 7), where a GPU samples pixel centres: drawings with
// whole-pixel edges match exactly across backends, fractional edges may
// differ by a pixel. Fills, blits and clip rectangles follow the same rule.
// Screen-aligned images are blitted texel for texel; on rotated ones SDL's
// filler may pick a neighbouring texel at texel edges, and it samples
// textures only two texels wide wrongly (use wider ones).

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/render_types.h"
#include "engine/render/sdl_handles.h"

namespace engine {

class Texture;
class TextureCache;
class TextRenderer;

struct WindowOptions {
  std::string title = "Ink Trail";
  int width = 640;   // window points
  int height = 1136;
  bool resizable = true;
  bool vsync = true;
  bool highDpi = true;
};

// A vertex already in screen pixels (bottom-left origin) with a byte colour.
struct ScreenVertex {
  Vec2 position;
  Rgba8 color{255, 255, 255, 255};
  Vec2 uv;
};

struct RenderStats {
  int geometryCalls = 0;  // SDL_RenderGeometry calls
  int rectFills = 0;      // quads drawn as rect fills (software backend)
  int rectCopies = 0;     // quads drawn as blits (software backend)
  int triangles = 0;      // triangles handed to SDL_RenderGeometry
  int directFills = 0;    // one-colour triangles filled into the headless target by span
};

class Renderer {
 public:
  // Offscreen target of width x height pixels on the software renderer.
  // It is opaque, like a window: read-back alpha is always 255.
  // Answers nullptr (and logs an error) when SDL cannot make one.
  static std::unique_ptr<Renderer> createHeadless(int width, int height);
  // A desktop window with an accelerated renderer, falling back to the
  // software one. Initialises SDL video (reference-counted by SDL). Answers
  // nullptr, with a logged error, when there is no display.
  static std::unique_ptr<Renderer> createWindowed(const WindowOptions& options);

  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  bool headless() const { return !window_; }
  bool software() const { return software_; }
  // Current output size in pixels, queried from SDL (follows window resizes).
  int width() const;
  int height() const;
  // Window point (SDL mouse/touch coordinates, top-left origin) to screen
  // pixels (bottom-left origin). Identity flip-only when headless.
  Vec2 windowPointToScreen(Vec2 windowPoint) const;

  SDL_Window* sdlWindow() const { return window_.get(); }
  SDL_Renderer* sdlRenderer() const { return renderer_.get(); }

  void begin(Color clearColor);
  void end();

  // The target's pixels as RGBA8, top row first (alpha 255: targets are
  // opaque).
  RgbaImage readPixels();
  // readPixels() written as a PNG through SDL2_image. False (and a warning)
  // when the file cannot be written.
  bool savePng(const std::filesystem::path& path);

  // Clip rectangle in screen pixels (bottom-left origin); nullopt: none.
  // Pixels whose centres fall inside the rectangle are drawn.
  void setClipRect(std::optional<Rect> clip);
  std::optional<Rect> clipRect() const { return clip_; }

  // Draws a mesh whose positions are local units mapped by `model` to screen
  // pixels; vertex colours are multiplied by `tint`. `texture` nullptr: the
  // mesh is untextured and uv are ignored.
  void drawMesh(const Mesh& mesh, const Affine2& model, Color tint = Color::white(), const Texture* texture = nullptr,
                BlendMode blend = BlendMode::Alpha);
  // The backend entry every draw ends in: triangles already in screen pixels.
  void drawScreenTriangles(std::span<const ScreenVertex> vertices, std::span<const int> indices,
                           const Texture* texture, BlendMode blend);

  TextureCache& textures() { return *textures_; }
  TextRenderer& text() { return *text_; }

  // Counters since the last begin().
  const RenderStats& stats() const { return stats_; }

 private:
  Renderer() = default;
  bool init();
  enum class RectPair { Drawn, Declined, NotRect };
  void drawSoftware(const Texture* texture);
  RectPair tryDrawRect(const int* tri, const Texture* texture);
  bool coversScreenRect(const int* tri) const;
  void splitTriangle(const int* tri, const Texture* texture, bool once);
  void flushPending(const Texture* texture);
  void queueTriangle(int a, int b, int c, const Texture* texture);
  bool fillTriangleDirect(int a, int b, int c);
  void applyBlend(const Texture* texture, bool opaque);

  SdlWindowPtr window_;
  SdlSurfacePtr surface_;  // headless target
  SdlRendererPtr renderer_;
  bool ownsVideo_ = false;
  bool software_ = false;
  int frameHeight_ = 0;  // output height at begin(), used for the flip
  std::optional<Rect> clip_;
  RenderStats stats_;
  std::vector<SDL_Vertex> sdlVertices_;
  std::vector<int> sdlIndices_;
  std::vector<int> pending_;
  bool pendingOpaque_ = false;
  BlendMode blend_ = BlendMode::Alpha;
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<TextRenderer> text_;
};

// PNG files to and from RGBA8 images through SDL2_image. loadPngImage
// (PNG or JPEG) answers an empty image (and logs a warning) when the file
// cannot be read, or the image guard (image_guard.h) refuses it.
RgbaImage loadPngImage(const std::filesystem::path& path);

// Images held in memory (a downloaded picture, a file read whole) through
// the image guard: the header is checked first, then the picture is decoded
// by SDL2_image's decoder of that format only. Null / empty, with `error`
// set, when refused or undecodable. Files above ImageLimits::maxFileBytes
// are refused by the file readers before they are read.
SdlSurfacePtr decodeImageSurface(std::string_view bytes, std::string* error = nullptr);
RgbaImage decodeImageBytes(std::string_view bytes, std::string* error = nullptr);
// Reads an image file whole (bounded by ImageLimits::maxFileBytes); false with `error`.
bool readImageFile(const std::filesystem::path& path, std::string& bytes, std::string* error = nullptr);
bool savePngImage(const RgbaImage& image, const std::filesystem::path& path);
// The image as the bytes of a PNG file, with an alpha channel or as 24-bit
// RGB (alpha dropped). Empty (and a warning) when it cannot be encoded.
std::string encodePngImage(const RgbaImage& image, bool withAlpha = true);

}  // namespace engine
