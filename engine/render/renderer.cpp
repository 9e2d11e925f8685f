/*
 * Draws screen-pixel triangles through SDL into an offscreen surface or a window, and reads,
 * decodes, encodes and saves images. drawMesh feeds drawScreenTriangles, which guards the corners,
 * flips y and fills sdlVertices_. An accelerated renderer then gets one geometry call; in
 * software, drawSoftware tries rectangle fills and blits, then direct row fills, and batches the
 * rest in pending_. The immediate paths flush pending_ before they draw, so items keep their
 * order. The software helpers rely on blend_ and sdlVertices_ being set for the current draw.
 * begin() fixes the height used to flip draws and clips.
 */
#include "engine/render/renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "engine/base/console.h"
#include "engine/render/image_guard.h"
#include "engine/render/screen_guard.h"
#include "engine/render/text.h"
#include "engine/render/texture_cache.h"

namespace engine {

namespace {

// SDL 2.26's software texture filler overflows its fixed-point arithmetic
// (and crashes) once twice a triangle's pixel area times the texture width
// passes 2^29; triangles are split well below that.
constexpr double kMaxTexturedArea2TimesSize = 268435456.0;  // 2^28

// The return after the switch covers a value outside the enumerators, which then blends as Alpha.
SDL_BlendMode toSdl(BlendMode mode) {
  switch (mode) {
    case BlendMode::Alpha: return SDL_BLENDMODE_BLEND;
    case BlendMode::Additive: return SDL_BLENDMODE_ADD;
    case BlendMode::Opaque: return SDL_BLENDMODE_NONE;
  }
  return SDL_BLENDMODE_BLEND;
}

// First and one-past-last pixel covered by the edges a < b in SDL's
// top-left-origin space. SDL's software triangle filler snaps vertices down
// to whole pixels there; fills, blits and clips follow the same rule so
// every path covers the same pixels.
std::pair<int, int> pixelSpan(float a, float b) {
  // Clip rectangles come from layouts of any size: clamp before the cast.
  auto pixel = [](float v) { return std::isfinite(v) ? static_cast<int>(std::clamp(std::floor(v), -1e8f, 1e8f)) : 0; };
  // Edges 10.7 and 12.2 give {10, 12}, that is pixels 10 and 11. floor rather than a plain cast
  // matters left of zero: -0.5 belongs to pixel -1, not 0. Edges within one pixel give an empty
  // span.
  return {pixel(a), pixel(b)};
}

// Compares alpha as well, since callers replace per-vertex colours by a single one for the whole
// shape.
bool sameColor(const SDL_Color& p, const SDL_Color& q) {
  return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
}

}  // namespace

// Builds a renderer without a window: the software renderer draws straight into surface_, so the
// surface has to exist first and outlive it. Returns null after logging on failure, and the partly
// built object cleans up through its destructor.
std::unique_ptr<Renderer> Renderer::createHeadless(int width, int height) {
  if (width <= 0 || height <= 0) {
    console::error("renderer: headless target needs a positive size");
    return nullptr;
  }
  std::unique_ptr<Renderer> r(new Renderer());
  // Opaque like a window's surface, so both read back the same pixels.
  r->surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888));
  if (!r->surface_) {
    console::error(std::string("renderer: cannot create the offscreen surface: ") + SDL_GetError());
    return nullptr;
  }
  r->renderer_.reset(SDL_CreateSoftwareRenderer(r->surface_.get()));
  if (!r->renderer_) {
    console::error(std::string("renderer: cannot create the software renderer: ") + SDL_GetError());
    return nullptr;
  }
  if (!r->init()) return nullptr;
  return r;
}

// Tries an accelerated renderer first and falls back to SDL's software one with a warning; init()
// then finds out which kind it got. Returns null after logging when a step fails.
std::unique_ptr<Renderer> Renderer::createWindowed(const WindowOptions& options) {
  std::unique_ptr<Renderer> r(new Renderer());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    console::error(std::string("renderer: cannot initialise SDL video: ") + SDL_GetError());
    return nullptr;
  }
  // Set only once the subsystem has started, so the destructor balances exactly one successful
  // init, also when a later step here fails.
  r->ownsVideo_ = true;
  Uint32 flags = SDL_WINDOW_SHOWN;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  r->window_.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    options.width, options.height, flags));
  if (!r->window_) {
    console::error(std::string("renderer: cannot create the window: ") + SDL_GetError());
    return nullptr;
  }
  Uint32 rflags = SDL_RENDERER_ACCELERATED;
  if (options.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
  r->renderer_.reset(SDL_CreateRenderer(r->window_.get(), -1, rflags));
  if (!r->renderer_) {
    console::warning(std::string("renderer: no accelerated renderer (") + SDL_GetError() + "), using software");
    // The fallback does not ask for vsync, whatever the options say.
    r->renderer_.reset(SDL_CreateRenderer(r->window_.get(), -1, SDL_RENDERER_SOFTWARE));
  }
  if (!r->renderer_) {
    console::error(std::string("renderer: cannot create a renderer: ") + SDL_GetError());
    return nullptr;
  }
  if (!r->init()) return nullptr;
  return r;
}

// Needs renderer_ in place. The software_ flag found here selects the path in drawScreenTriangles
// and is passed, inverted, to both caches.
bool Renderer::init() {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_.get(), &info) == 0) {
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || std::string_view(info.name) == "software";
  }
  SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_BLEND);
  textures_ = std::make_unique<TextureCache>(renderer_.get(), !software_);
  text_ = std::make_unique<TextRenderer>(renderer_.get(), !software_);
  // Gives draws and clips a height to flip with even before the first begin().
  frameHeight_ = height();
  return true;
}

Renderer::~Renderer() {
  // Textures first, while their SDL renderer is alive.
  text_.reset();
  textures_.reset();
  // The renderer goes before the surface or window it draws to, and the video subsystem is shut
  // down only after the window is gone. Resetting a member that was not yet created does nothing,
  // so this also serves a failed creation.
  renderer_.reset();
  surface_.reset();
  window_.reset();
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The output size in pixels, asked of SDL on each call so it follows a resized window; on a
// high-DPI display it can exceed the window size.
int Renderer::width() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
  return w;
}

int Renderer::height() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
  return h;
}

// Maps window coordinates (top-left origin, y down) to screen pixels (bottom-left origin, y up).
// With an 800x600 window and a 1600x1200 output both scales are 2, so (100, 50) becomes (200, 1200
// - 100) = (200, 1100). Without a window only y is flipped.
Vec2 Renderer::windowPointToScreen(Vec2 p) const {
  float sx = 1, sy = 1;
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &outW, &outH);
  if (window_) {
    int winW = 0, winH = 0;
    SDL_GetWindowSize(window_.get(), &winW, &winH);
    // A window reporting a zero size keeps scale 1 instead of dividing by zero.
    if (winW > 0 && winH > 0) {
      sx = static_cast<float>(outW) / static_cast<float>(winW);
      sy = static_cast<float>(outH) / static_cast<float>(winH);
    }
  }
  return {p.x * sx, static_cast<float>(outH) - p.y * sy};
}

// Starts a frame: counters go to zero and a clip left from the last frame is removed. The height
// is read once here, so all flips in the frame agree even if the output size changes meanwhile.
void Renderer::begin(Color clearColor) {
  stats_ = {};
  frameHeight_ = height();
  setClipRect(std::nullopt);
  Rgba8 c = toRgba8(clearColor);
  SDL_SetRenderDrawColor(renderer_.get(), c.r, c.g, c.b, c.a);
  SDL_RenderClear(renderer_.get());
}

// The flush makes SDL carry out its queued commands, which is what brings a headless surface up to
// date; there is nothing to present without a window.
void Renderer::end() {
  SDL_RenderFlush(renderer_.get());
  if (window_) SDL_RenderPresent(renderer_.get());
  text_->endFrame();
}

// Returns the target as tightly packed R G B A bytes, top row first, or an empty image on failure.
// It can be called in mid-frame, since the clip is put back afterwards.
RgbaImage Renderer::readPixels() {
  RgbaImage img;
  if (SDL_GetRendererOutputSize(renderer_.get(), &img.width, &img.height) != 0) return {};
  img.pixels.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4);
  // Read the whole target whatever the clip is.
  std::optional<Rect> clip = clip_;
  setClipRect(std::nullopt);
  if (SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_RGBA32, img.pixels.data(), img.width * 4) != 0) {
    console::warning(std::string("renderer: cannot read pixels: ") + SDL_GetError());
    img = {};
  }
  // setClipRect overwrote clip_ above, hence the saved copy; this restores both the field and
  // SDL's own clip, also after a failed read.
  setClipRect(clip);
  return img;
}

bool Renderer::savePng(const std::filesystem::path& path) {
  RgbaImage img = readPixels();
  if (img.empty()) return false;
  return savePngImage(img, path);
}

// Takes the clip in bottom-left screen pixels and keeps it in clip_ so readPixels can restore it.
// It is converted with frameHeight_, so the result depends on the height of the current frame.
void Renderer::setClipRect(std::optional<Rect> clip) {
  clip_ = clip;
  if (!clip) {
    SDL_RenderSetClipRect(renderer_.get(), nullptr);
    return;
  }
  auto [x0, x1] = pixelSpan(clip->x, clip->x + clip->width);
  // The clip's upper edge becomes SDL's smaller y. With a frame height of 600, y = 100 and height
  // = 50 give SDL rows 600 - 150 = 450 up to, but not including, 600 - 100 = 500.
  auto [y0, y1] = pixelSpan(static_cast<float>(frameHeight_) - (clip->y + clip->height),
                            static_cast<float>(frameHeight_) - clip->y);
  // SDL treats an empty clip rectangle as "no clip"; keep it empty by
  // moving it off the target instead.
  SDL_Rect r{x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
  if (r.w == 0 || r.h == 0) r = {-2, -2, 1, 1};
  SDL_RenderSetClipRect(renderer_.get(), &r);
}

// Applies the transform and tint on the CPU. The tint is applied before toRgba8 clamps and rounds,
// so only the final colour is limited to 0..1.
void Renderer::drawMesh(const Mesh& mesh, const Affine2& model, Color tint, const Texture* texture,
                        BlendMode blend) {
  if (mesh.empty()) return;
  std::vector<ScreenVertex> verts;
  verts.reserve(mesh.vertices.size());
  for (const Vertex& v : mesh.vertices) verts.push_back({model.apply(v.position), toRgba8(v.color * tint), v.uv});
  drawScreenTriangles(verts, mesh.indices, texture, blend);
}

// Common entry for triangles already in screen pixels; a null texture means plain vertex colours.
// It rebuilds sdlVertices_ for this draw, sets blend_, then submits directly or hands over to
// drawSoftware.
void Renderer::drawScreenTriangles(std::span<const ScreenVertex> vertices, std::span<const int> indices,
                                   const Texture* texture, BlendMode blend) {
  if (indices.size() < 3 || vertices.empty()) return;
  // Non-finite corners are dropped and far ones clipped before SDL sees them.
  std::vector<ScreenVertex> guardedVertices;
  std::vector<int> guardedIndices;
  // A true result means the guarded copies replace the input. The spans then point into these two
  // vectors, which is why they are declared outside the block. No indices left means there is
  // nothing to draw.
  if (guardScreenTriangles(vertices, indices, guardedVertices, guardedIndices)) {
    if (guardedIndices.empty()) return;
    vertices = guardedVertices;
    indices = guardedIndices;
  }
  SDL_Texture* tex = texture ? texture->sdl() : nullptr;

  bool opaque = true;
  // A member buffer, so its memory is reused between draws. The resize also drops midpoints that
  // splitTriangle appended for an earlier draw.
  sdlVertices_.resize(vertices.size());
  const float h = static_cast<float>(frameHeight_);
  for (size_t i = 0; i < vertices.size(); ++i) {
    const ScreenVertex& v = vertices[i];
    SDL_Vertex& s = sdlVertices_[i];
    // With a frame height of 600, a corner at y = 10 lands at SDL y = 590.
    s.position = {v.position.x, h - v.position.y};
    s.color = {v.color.r, v.color.g, v.color.b, v.color.a};
    // A single coordinate outside 0..1 makes SDL refuse the whole geometry call, so even a slight
    // overshoot is clamped.
    s.tex_coord = {std::clamp(v.uv.x, 0.0f, 1.0f), std::clamp(v.uv.y, 0.0f, 1.0f)};
    // Covers every vertex of the draw and serves only the accelerated path; the software path
    // decides per triangle or rectangle.
    opaque = opaque && v.color.a == 255;
  }
  // Leftover indices that do not make a whole triangle are dropped: 8 indices become 6.
  const size_t count = indices.size() - indices.size() % 3;
  blend_ = blend;
  if (!software_) {
    // Must come before the geometry call, which picks up the blend mode in force when it is made.
    applyBlend(texture, opaque);
    SDL_RenderGeometry(renderer_.get(), tex, sdlVertices_.data(), static_cast<int>(sdlVertices_.size()),
                       indices.data(), static_cast<int>(count));
    stats_.geometryCalls++;
    stats_.triangles += static_cast<int>(count / 3);
    return;
  }
  sdlIndices_.assign(indices.begin(), indices.begin() + static_cast<std::ptrdiff_t>(count));
  drawSoftware(texture);
}

// Walks sdlIndices_ and sends each piece down the cheapest path that accepts it: a rectangle for
// two triangles, a direct fill for a single untextured one, otherwise the batch.
void Renderer::drawSoftware(const Texture* texture) {
  pending_.clear();
  const size_t count = sdlIndices_.size();
  for (size_t t = 0; t < count; t += 3) {
    if (t + 6 <= count) {
      const RectPair pair = tryDrawRect(&sdlIndices_[t], texture);
      if (pair == RectPair::Drawn) {
        // Together with the loop's own step this skips both triangles. With 9 indices, a drawn
        // pair at 0 moves on to 6, where only one triangle remains and no pair is tried.
        t += 3;
        continue;
      }
      // Declined is returned only for textured pairs, so splitTriangle, which dereferences the
      // texture, can be called here.
      if (pair == RectPair::Declined) {
        // SDL would take this pair for a rectangle itself and, with
        // texture coordinates turned a quarter, draws it transposed; halves
        // of the triangles are not mistaken for one.
        splitTriangle(&sdlIndices_[t], texture, true);
        splitTriangle(&sdlIndices_[t + 3], texture, true);
        t += 3;
        continue;
      }
    }
    if (!texture) {
      // A false result means nothing was drawn, so the triangle can still be queued.
      if (!fillTriangleDirect(sdlIndices_[t], sdlIndices_[t + 1], sdlIndices_[t + 2]))
        queueTriangle(sdlIndices_[t], sdlIndices_[t + 1], sdlIndices_[t + 2], texture);
    } else {
      splitTriangle(&sdlIndices_[t], texture, false);
    }
  }
  // The batch holds indices into sdlVertices_, which the next draw overwrites, so it must be sent
  // before returning.
  flushPending(texture);
}

// Queues a textured triangle, halved along its longest edge until SDL's
// filler can take each piece (and at least once when `once`).
void Renderer::splitTriangle(const int* tri, const Texture* texture, bool once) {
  // The larger side stands in for both dimensions. For a size of 1024 the limit allows a doubled
  // area of 262144, exactly half of a 512x512 square. Half of a 1024x1024 square has 1048576, and
  // each cut halves that, so it ends up as four pieces after two rounds of cuts.
  const double size = std::max(texture->width(), texture->height());
  // Depth-first work list of index triples. Each round pops one and pushes at most two, so it
  // grows by one entry per level of halving; 64 entries are enough for any level the limit
  // normally needs.
  int stack[64][3];
  int top = 0;
  stack[top][0] = tri[0];
  stack[top][1] = tri[1];
  stack[top][2] = tri[2];
  ++top;
  // Applies to the first triangle only, so a small one is cut once and its halves are judged by
  // size alone.
  bool force = once;
  while (top > 0) {
    --top;
    const int t0 = stack[top][0], t1 = stack[top][1], t2 = stack[top][2];
    const SDL_FPoint a = sdlVertices_[static_cast<size_t>(t0)].position;
    const SDL_FPoint b = sdlVertices_[static_cast<size_t>(t1)].position;
    const SDL_FPoint c = sdlVertices_[static_cast<size_t>(t2)].position;
    const double area2 =
        std::abs(static_cast<double>(b.x - a.x) * static_cast<double>(c.y - a.y) -
                 static_cast<double>(b.y - a.y) * static_cast<double>(c.x - a.x));
    // When two more entries would not fit on the stack, the piece is queued as it is instead of
    // writing past the end.
    if ((!force && area2 * size <= kMaxTexturedArea2TimesSize) || top + 2 > 64) {
      queueTriangle(t0, t1, t2, texture);
      continue;
    }
    force = false;
    auto len2 = [](SDL_FPoint p, SDL_FPoint q) { return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y); };
    const float e0 = len2(a, b), e1 = len2(b, c), e2 = len2(c, a);
    // Edge k runs from idx[k] to the next corner, wrapping round, so p and q end the longest edge
    // and r lies opposite. For k = 2 that gives p = t2, q = t0, r = t1. Squared lengths suffice
    // for the comparison.
    const int k = (e0 >= e1 && e0 >= e2) ? 0 : (e1 >= e2 ? 1 : 2);
    const int idx[3] = {t0, t1, t2};
    const int p = idx[k], q = idx[(k + 1) % 3], r = idx[(k + 2) % 3];
    // Copies, not references: the push_back below may reallocate sdlVertices_ and leave references
    // dangling.
    const SDL_Vertex vp = sdlVertices_[static_cast<size_t>(p)];
    const SDL_Vertex vq = sdlVertices_[static_cast<size_t>(q)];
    // Mean rounded up, computed in int so the sum cannot overflow. Two 255s give 511 / 2 = 255, so
    // the midpoint of an opaque edge stays opaque and its pieces keep to the fast copy path.
    auto mix = [](Uint8 x, Uint8 y) { return static_cast<Uint8>((x + y + 1) / 2); };
    SDL_Vertex mid;
    mid.position = {(vp.position.x + vq.position.x) * 0.5f, (vp.position.y + vq.position.y) * 0.5f};
    mid.tex_coord = {(vp.tex_coord.x + vq.tex_coord.x) * 0.5f, (vp.tex_coord.y + vq.tex_coord.y) * 0.5f};
    mid.color = {mix(vp.color.r, vq.color.r), mix(vp.color.g, vq.color.g), mix(vp.color.b, vq.color.b),
                 mix(vp.color.a, vq.color.a)};
    // Appending leaves existing indices valid, including those already waiting in pending_.
    sdlVertices_.push_back(mid);
    const int m = static_cast<int>(sdlVertices_.size()) - 1;
    // Both halves keep the corner order of the triangle they came from and share the new vertex,
    // so they meet along the same edge.
    stack[top][0] = p; stack[top][1] = m; stack[top][2] = r; ++top;
    stack[top][0] = m; stack[top][1] = q; stack[top][2] = r; ++top;
  }
}

// The blend mode for pixels of the current draw: alpha blending of opaque
// pixels is a plain copy, which SDL's software paths do many times faster.
void Renderer::applyBlend(const Texture* texture, bool opaque) {
  // The texture must be opaque too: a solid vertex colour on an image with transparent parts still
  // needs real blending. Additive and Opaque draws keep their own mode.
  const bool copy = blend_ == BlendMode::Alpha && opaque && (!texture || texture->opaque());
  const SDL_BlendMode mode = copy ? SDL_BLENDMODE_NONE : toSdl(blend_);
  // SDL takes the blend mode from the texture when there is one, and from the renderer's draw
  // state for fills and untextured geometry. Both persist after the call, so each draw sets its
  // mode again.
  if (texture) {
    SDL_SetTextureBlendMode(texture->sdl(), mode);
  } else {
    SDL_SetRenderDrawBlendMode(renderer_.get(), mode);
  }
}

// Fills an untextured triangle of one colour straight into the headless
// target, row by row. SDL's software filler tests every pixel of the
// triangle's bounding box one at a time, so the long thin triangles of
// outlines and strokes cost it far more than the pixels they cover. Same
// coverage as SDL's: corners snapped down to whole pixels, a pixel taken
// when its centre lies inside (top and left edges in, bottom and right
// out), the clip rectangle applied; alpha blending as SDL_BLENDMODE_BLEND.
bool Renderer::fillTriangleDirect(int ia, int ib, int ic) {
  // True means the triangle is dealt with, even if no pixel changed; false asks the caller to
  // queue it. All false returns come before anything is flushed or written, so falling back cannot
  // draw it twice.
  if (blend_ != BlendMode::Alpha) return false;
  const SDL_Vertex* v[3] = {&sdlVertices_[static_cast<size_t>(ia)], &sdlVertices_[static_cast<size_t>(ib)],
                            &sdlVertices_[static_cast<size_t>(ic)]};
  const SDL_Color color = v[0]->color;
  if (!sameColor(color, v[1]->color) || !sameColor(color, v[2]->color)) return false;
  // Under alpha blending a fully transparent colour leaves the target unchanged.
  if (color.a == 0) return true;
  // The headless surface, or the window's when SDL renders to it in software
  // (no display acceleration); only while pixels map one to one.
  SDL_Surface* target = surface_ ? surface_.get() : (window_ ? SDL_GetWindowSurface(window_.get()) : nullptr);
  // The loops below write whole 32-bit pixels straight into memory, so other pixel sizes and
  // surfaces that need locking are left to SDL.
  if (!target || target->format->BytesPerPixel != 4 || SDL_MUSTLOCK(target)) return false;
  if (SDL_GetRenderTarget(renderer_.get()) != nullptr) return false;  // drawing into a texture
  float scaleX = 1, scaleY = 1;
  SDL_RenderGetScale(renderer_.get(), &scaleX, &scaleY);
  SDL_Rect viewport;
  SDL_RenderGetViewport(renderer_.get(), &viewport);
  // SDL applies scale and viewport offset when it draws; direct writes bypass both, so they are
  // only equivalent when neither has an effect.
  if (scaleX != 1 || scaleY != 1 || viewport.x != 0 || viewport.y != 0) return false;

  struct P {
    double x, y;
  } p[3];
  for (int i = 0; i < 3; ++i) {
    p[i] = {std::floor(static_cast<double>(v[i]->position.x)), std::floor(static_cast<double>(v[i]->position.y))};
  }
  // From here p[0] is the top corner, p[2] the bottom one, and the edge between them spans all
  // rows.
  std::sort(std::begin(p), std::end(p), [](const P& a, const P& b) { return a.y < b.y; });
  if (p[2].y - p[0].y <= 0) return true;  // covers no pixel centre

  // What SDL has queued, and our own batch, go first.
  flushPending(nullptr);
  // Direct writes skip SDL's command queue; without the flush, items submitted earlier would be
  // carried out later and cover this triangle.
  SDL_RenderFlush(renderer_.get());

  SDL_Rect clip{0, 0, target->w, target->h};
  if (SDL_RenderIsClipEnabled(renderer_.get())) {
    SDL_Rect r;
    SDL_RenderGetClipRect(renderer_.get(), &r);
    // Nothing inside the clip counts as done. The off-target rectangle that setClipRect uses for
    // an empty clip ends here.
    if (!SDL_IntersectRect(&clip, &r, &clip)) return true;
  }
  // A row belongs to the triangle when its centre, y + 0.5, lies between top and bottom. Corners
  // at y = 10 and y = 14 give ceil(9.5) = 10 and ceil(13.5) = 14, so rows 10 to 13.
  const int rowFirst = std::max(clip.y, static_cast<int>(std::ceil(p[0].y - 0.5)));
  const int rowEnd = std::min(clip.y + clip.h, static_cast<int>(std::ceil(p[2].y - 0.5)));
  const Uint32 rgb = SDL_MapRGB(target->format, color.r, color.g, color.b);
  const unsigned a = color.a, inv = 255u - color.a;
  const SDL_PixelFormat* f = target->format;
  // X of an edge at height y. The two ends must differ in y, which the callers below ensure before
  // using it.
  auto edgeX = [](const P& from, const P& to, double y) {
    return from.x + (to.x - from.x) * (y - from.y) / (to.y - from.y);
  };
  for (int y = rowFirst; y < rowEnd; ++y) {
    const double yc = y + 0.5;
    const double xa = edgeX(p[0], p[2], yc);
    // The long edge bounds one side of the row; the other is the upper short edge until the middle
    // corner, then the lower one. If the middle corner is level with the top, no row centre lies
    // above it, so the flat edge is not divided by.
    const double xb = yc < p[1].y ? edgeX(p[0], p[1], yc) : (p[2].y > p[1].y ? edgeX(p[1], p[2], yc) : p[1].x);
    const double left = std::min(xa, xb), right = std::max(xa, xb);
    // For corners (0,0), (4,0), (0,4), row 0 has its centre at 0.5 and spans 0 to 3.5. ceil(-0.5)
    // = 0 and ceil(3.0) = 3 give pixels 0 to 2; the centre of pixel 3 lies on the right edge and
    // is left out.
    const int x0 = std::max(clip.x, static_cast<int>(std::ceil(left - 0.5)));
    const int x1 = std::min(clip.x + clip.w, static_cast<int>(std::ceil(right - 0.5)));
    if (x1 <= x0) continue;
    // The pitch counts bytes and may include padding, so the row is found in bytes before the cast
    // to pixels.
    Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + y * target->pitch);
    if (a == 255) {
      std::fill(row + x0, row + x1, rgb);
      continue;
    }
    if (f->format == SDL_PIXELFORMAT_RGB888) {  // the headless target: 0x00RRGGBB
      // The source side of the blend is the same for every pixel, so it is multiplied once. For
      // red 200 at alpha 128 over 100: (200 * 128 + 100 * 127) / 255 = 150, rounded down.
      const unsigned sr = color.r * a, sg = color.g * a, sb = color.b * a;
      for (int x = x0; x < x1; ++x) {
        const Uint32 d = row[x];
        row[x] = (((sr + ((d >> 16) & 0xFFu) * inv) / 255u) << 16) | (((sg + ((d >> 8) & 0xFFu) * inv) / 255u) << 8) |
                 ((sb + (d & 0xFFu) * inv) / 255u);
      }
      continue;
    }
    // Other 32-bit layouts use the same formula, with SDL unpacking and packing the channels.
    for (int x = x0; x < x1; ++x) {
      Uint8 r, g, b;
      SDL_GetRGB(row[x], f, &r, &g, &b);
      row[x] = SDL_MapRGB(f, static_cast<Uint8>((color.r * a + r * inv) / 255u),
                          static_cast<Uint8>((color.g * a + g * inv) / 255u),
                          static_cast<Uint8>((color.b * a + b * inv) / 255u));
    }
  }
  stats_.directFills++;
  return true;
}

// Queues a triangle for the next SDL_RenderGeometry call. Runs of opaque and
// translucent triangles go in separate calls (in order), so one translucent
// item does not slow down the opaque ones batched with it.
void Renderer::queueTriangle(int a, int b, int c, const Texture* texture) {
  const bool opaque = sdlVertices_[static_cast<size_t>(a)].color.a == 255 &&
                      sdlVertices_[static_cast<size_t>(b)].color.a == 255 &&
                      sdlVertices_[static_cast<size_t>(c)].color.a == 255;
  // Flushing before the new triangle is added keeps submission order: opaque, opaque, translucent,
  // opaque becomes three calls.
  if (!pending_.empty() && opaque != pendingOpaque_) flushPending(texture);
  pendingOpaque_ = opaque;
  pending_.insert(pending_.end(), {a, b, c});
}

// Sends the batch and empties it. The texture must be the one its triangles were queued with, and
// the whole vertex array goes along because the batch stores only indices into it.
void Renderer::flushPending(const Texture* texture) {
  if (pending_.empty()) return;
  applyBlend(texture, pendingOpaque_);
  SDL_RenderGeometry(renderer_.get(), texture ? texture->sdl() : nullptr, sdlVertices_.data(),
                     static_cast<int>(sdlVertices_.size()), pending_.data(), static_cast<int>(pending_.size()));
  stats_.geometryCalls++;
  stats_.triangles += static_cast<int>(pending_.size() / 3);
  pending_.clear();
}

// Two triangles (a b c)(a c d) that form a screen-aligned rectangle with one
// colour (and, textured, axis-aligned texture coordinates) become one fill
// or blit. Textured pairs covering a screen-aligned rectangle in any other
// way are Declined; anything else is NotRect.
Renderer::RectPair Renderer::tryDrawRect(const int* tri, const Texture* texture) {
  // Worked out first because every early return below gives the same answer. Untextured pairs that
  // fail a test are NotRect and go on as single triangles.
  const RectPair other = texture && coversScreenRect(tri) ? RectPair::Declined : RectPair::NotRect;
  // Accepts only the index pattern of Mesh::addQuad: the second triangle starts at a and continues
  // with c.
  if (tri[3] != tri[0] || tri[4] != tri[2]) return other;
  const SDL_Vertex& a = sdlVertices_[static_cast<size_t>(tri[0])];
  const SDL_Vertex& b = sdlVertices_[static_cast<size_t>(tri[1])];
  const SDL_Vertex& c = sdlVertices_[static_cast<size_t>(tri[2])];
  const SDL_Vertex& d = sdlVertices_[static_cast<size_t>(tri[5])];
  if (!sameColor(a.color, b.color) || !sameColor(a.color, c.color) || !sameColor(a.color, d.color)) return other;
  // ab horizontal (then bc vertical) or ab vertical (then bc horizontal).
  const bool abHorizontal = a.position.y == b.position.y && b.position.x == c.position.x &&
                            c.position.y == d.position.y && d.position.x == a.position.x;
  const bool abVertical = a.position.x == b.position.x && b.position.y == c.position.y &&
                          c.position.x == d.position.x && d.position.y == a.position.y;
  if (!abHorizontal && !abVertical) return other;
  if (texture) {
    // u must be constant along the vertical screen edges and v along the horizontal ones, as a
    // blit can mirror an image here but not turn it by a quarter.
    const bool uvOk = abHorizontal ? (a.tex_coord.y == b.tex_coord.y && b.tex_coord.x == c.tex_coord.x &&
                                      c.tex_coord.y == d.tex_coord.y && d.tex_coord.x == a.tex_coord.x)
                                   : (a.tex_coord.x == b.tex_coord.x && b.tex_coord.y == c.tex_coord.y &&
                                      c.tex_coord.x == d.tex_coord.x && d.tex_coord.y == a.tex_coord.y);
    if (!uvOk) return other;
  }
  // a and c are opposite corners, so these two alone give the full extent.
  const float xMin = std::min(a.position.x, c.position.x), xMax = std::max(a.position.x, c.position.x);
  const float yMin = std::min(a.position.y, c.position.y), yMax = std::max(a.position.y, c.position.y);
  auto [x0, x1] = pixelSpan(xMin, xMax);
  auto [y0, y1] = pixelSpan(yMin, yMax);
  // Triangles queued earlier must reach SDL before this fill or blit to stay beneath it.
  flushPending(texture);
  // Edges at 3.2 and 3.9 both snap to 3. Returning Drawn makes the caller skip the pair rather
  // than try it as triangles.
  if (x1 <= x0 || y1 <= y0) return RectPair::Drawn;  // covers no pixel
  const SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
  applyBlend(texture, a.color.a == 255);
  if (!texture) {
    SDL_SetRenderDrawColor(renderer_.get(), a.color.r, a.color.g, a.color.b, a.color.a);
    SDL_RenderFillRect(renderer_.get(), &dst);
    stats_.rectFills++;
    return RectPair::Drawn;
  }
  // Texture coordinates at the left/right and top/bottom screen edges.
  const SDL_Vertex& left = a.position.x == xMin ? a : c;
  const SDL_Vertex& right = a.position.x == xMin ? c : a;
  const SDL_Vertex& topV = a.position.y == yMin ? a : c;
  const SDL_Vertex& bottomV = a.position.y == yMin ? c : a;
  const float uL = left.tex_coord.x, uR = right.tex_coord.x;
  const float vT = topV.tex_coord.y, vB = bottomV.tex_coord.y;
  const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
  // Rounding undoes small float errors in the normalised coordinates: 31.9999 becomes texel 32,
  // where a cast would give 31.
  const int sx0 = static_cast<int>(std::lround(std::min(uL, uR) * tw));
  const int sx1 = static_cast<int>(std::lround(std::max(uL, uR) * tw));
  const int sy0 = static_cast<int>(std::lround(std::min(vT, vB) * th));
  const int sy1 = static_cast<int>(std::lround(std::max(vT, vB) * th));
  // A very thin region can round to zero size; it is widened to one texel so the source is not
  // empty.
  const SDL_Rect src{sx0, sy0, std::max(sx1 - sx0, 1), std::max(sy1 - sy0, 1)};
  SDL_Texture* tex = texture->sdl();
  // A blit has no vertex colours, so the shared colour and alpha are passed as texture modulation.
  SDL_SetTextureColorMod(tex, a.color.r, a.color.g, a.color.b);
  SDL_SetTextureAlphaMod(tex, a.color.a);
  // The source rectangle is stored with min and max edges and loses its direction; a larger
  // coordinate on the left or top edge is turned into a flip.
  const int flip = (uL > uR ? SDL_FLIP_HORIZONTAL : 0) | (vT > vB ? SDL_FLIP_VERTICAL : 0);
  if (flip == 0) {
    SDL_RenderCopy(renderer_.get(), tex, &src, &dst);
  } else {
    SDL_RenderCopyEx(renderer_.get(), tex, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
  }
  // Modulation is state of the texture, not of the call, so it is set back to neutral for the next
  // use.
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  stats_.rectCopies++;
  return RectPair::Drawn;
}

// True when the six corners of two triangles all sit on the corners of one
// screen-aligned rectangle.
bool Renderer::coversScreenRect(const int* tri) const {
  float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
  for (int i = 0; i < 6; ++i) {
    const SDL_FPoint p = sdlVertices_[static_cast<size_t>(tri[i])].position;
    x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
  }
  // A box without width or height is no rectangle. The start values are inverted, so corners that
  // compare as nothing also end here.
  if (!(x0 < x1) || !(y0 < y1)) return false;
  for (int i = 0; i < 6; ++i) {
    const SDL_FPoint p = sdlVertices_[static_cast<size_t>(tri[i])].position;
    // Each corner must match the box exactly in both x and y. Two identical triangles can pass
    // too; they are then split and drawn like any other Declined pair.
    if ((p.x != x0 && p.x != x1) || (p.y != y0 && p.y != y1)) return false;
  }
  return true;
}

// Reads a whole file into bytes, with the reason for a failure in error, which may be null. The
// size is checked before the buffer is allocated, so an oversized file costs no memory.
bool readImageFile(const std::filesystem::path& path, std::string& bytes, std::string* error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    if (error) *error = "cannot be read (" + ec.message() + ")";
    return false;
  }
  const std::uintmax_t limit = ImageLimits{}.maxFileBytes;
  if (size > limit) {
    if (error) *error = "file of " + std::to_string(size) + " bytes is larger than the " + std::to_string(limit) +
                        " allowed for an image";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  bytes.assign(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Keeps only what was actually read. A file that shrank since its size was taken ends in eof and
  // still succeeds with fewer bytes; one that could not be opened leaves nothing and fails below.
  bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  if (!in && !in.eof()) {
    if (error) *error = "cannot be read";
    return false;
  }
  return true;
}

// Checks the bytes before the decoder sees them, then decodes as the format that check found.
// Returns null with a reason in error, which may be null.
SdlSurfacePtr decodeImageSurface(std::string_view bytes, std::string* error) {
  const ImageCheck check = checkImageBytes(bytes);
  if (!check) {
    if (error) *error = check.error;
    return nullptr;
  }
  // Wraps the bytes without copying them, so they must stay alive until decoding ends, which
  // happens within this function.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 makes SDL_image close the stream itself, on failure as well.
  SdlSurfacePtr surface(rw ? IMG_LoadTyped_RW(rw, 1, sdlImageType(check.format)) : nullptr);
  if (!surface) {
    if (error) *error = std::string("cannot decode the ") + imageFormatName(check.format) + " image: " + IMG_GetError();
    return nullptr;
  }
  if (surface->w != check.width || surface->h != check.height) {
    if (error) *error = "the decoded image does not have the size its header declares";
    return nullptr;
  }
  return surface;
}

// Converts whatever pixel format the decoder produced to R G B A bytes. An empty image means
// failure.
RgbaImage decodeImageBytes(std::string_view bytes, std::string* error) {
  SdlSurfacePtr loaded = decodeImageSurface(bytes, error);
  if (!loaded) return {};
  SdlSurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) {
    if (error) *error = std::string("cannot convert the image: ") + SDL_GetError();
    return {};
  }
  // Frees the decoded surface before the pixel vector is allocated, so at most two copies exist at
  // once. For a 4000x4000 RGBA image each one takes 64 MB.
  loaded.reset();
  RgbaImage img{rgba->w, rgba->h, std::vector<uint8_t>(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4)};
  for (int y = 0; y < rgba->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
    // Copied row by row because a surface's pitch can be larger than width * 4, while RgbaImage
    // has no padding.
    std::copy(row, row + static_cast<ptrdiff_t>(rgba->w) * 4, img.pixels.begin() + static_cast<ptrdiff_t>(y) * rgba->w * 4);
  }
  return img;
}

// Logs a warning with the reason and returns an empty image on failure. The format is taken from
// the file's bytes, not from its extension.
RgbaImage loadPngImage(const std::filesystem::path& path) {
  std::string bytes, error;
  RgbaImage img;
  if (readImageFile(path, bytes, &error)) img = decodeImageBytes(bytes, &error);
  if (img.empty()) console::warning("cannot load image " + path.string() + ": " + error);
  return img;
}

// Needs width * height * 4 bytes in pixels, because the surface borrows that memory instead of
// copying it. An empty image returns false without a warning.
bool savePngImage(const RgbaImage& image, const std::filesystem::path& path) {
  if (image.empty()) return false;
  // SDL only reads the pixels here; the surface never writes through them.
  SdlSurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()), image.width,
                                                           image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32));
  if (!surface || IMG_SavePNG(surface.get(), path.string().c_str()) != 0) {
    console::warning("cannot save " + path.string() + ": " + IMG_GetError());
    return false;
  }
  return true;
}

namespace {

// An SDL_RWops that appends what is written to a std::string.
Sint64 SDLCALL growSize(SDL_RWops* rw) { return static_cast<Sint64>(static_cast<std::string*>(rw->hidden.unknown.data1)->size()); }
Sint64 SDLCALL growSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  // The PNG writer only ever asks where it is.
  return offset == 0 && whence == RW_SEEK_CUR ? growSize(rw) : -1;
}
size_t SDLCALL growRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
// Writes only append, so the string's size is also the stream position that growSeek reports.
// Returning count says all items were written.
size_t SDLCALL growWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  static_cast<std::string*>(rw->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
  return count;
}
// Frees only the stream object; the string belongs to encodePngImage.
int SDLCALL growClose(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

}  // namespace

// Encodes into memory with the same borrowed surface as savePngImage. The result is empty for an
// empty image or after a failure.
std::string encodePngImage(const RgbaImage& image, bool withAlpha) {
  std::string bytes;
  if (image.empty()) return bytes;
  SdlSurfacePtr rgba(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()), image.width,
                                                        image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32));
  // Without alpha, the pixels are converted to three bytes each and the alpha values are dropped.
  // A null surface is passed on as it is, so all failures meet in the one check below.
  SdlSurfacePtr surface = withAlpha || !rgba ? std::move(rgba)
                                             : SdlSurfacePtr(SDL_ConvertSurfaceFormat(rgba.get(), SDL_PIXELFORMAT_RGB24, 0));
  SDL_RWops* rw = surface ? SDL_AllocRW() : nullptr;
  if (rw) {
    rw->size = growSize;
    rw->seek = growSeek;
    rw->read = growRead;
    rw->write = growWrite;
    rw->close = growClose;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &bytes;
  }
  // The 1 has the stream closed through growClose, so its pointer to bytes does not outlive this
  // function.
  if (!rw || IMG_SavePNG_RW(surface.get(), rw, 1) != 0) {
    console::warning(std::string("cannot encode a PNG image: ") + IMG_GetError());
    // Returns a fresh empty string, so a partly written PNG is not handed out.
    return {};
  }
  return bytes;
}

}  // namespace engine
