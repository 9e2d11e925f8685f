/*
 * Turns world-space components into entries of a draw list, and converts line materials and
 * emitter settings to and from JSON. Each submit builds a sort key from layer and order, combines
 * worldToScreen with the object's pose where its geometry is local, and hands over an image,
 * shape, stroke, text or particles. Image paths go through loadImage, whose empty handle makes a
 * caller draw nothing or fall back to an untextured form. The emitter and the scrolling quad also
 * advance their state in update, and submit draws that state as it stands.
 */
#include "engine/components/sprite_renderer.h"

#include <cmath>

#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/render/draw_list.h"
#include "engine/render/text.h"
#include "engine/render/texture_cache.h"

namespace engine {

// An empty path gives an empty handle at once, so callers must test the result before drawing.
TextureHandle loadImage(RenderContext& context, const std::string& resourcePath) {
  if (resourcePath.empty()) return {};
  if (auto file = context.resources.resolve(resourcePath, {".png", ""})) return context.textures.load(file->string());
  return context.textures.load(resourcePath);  // logs the miss once
}

void to_json(nlohmann::json& j, const LineMaterial& m) { j = Json{{"color", m.color}, {"texture", m.texture}}; }
// A missing colour keeps the value m already has, while a missing texture resets it to empty,
// which means a plain line.
void from_json(const nlohmann::json& j, LineMaterial& m) {
  if (j.contains("color")) m.color = j["color"].get<Color>();
  m.texture = memberOr(j, "texture", std::string());
}

void to_json(nlohmann::json& j, const EmitterSettings& s) {
  Json keys = Json::array();
  for (const GradientKey& k : s.colorOverLife.keys) keys.push_back(Json{{"time", k.time}, {"color", k.color}});
  j = Json{{"burstCount", s.burstCount}, {"ratePerSecond", s.ratePerSecond}, {"lifetime", s.lifetime},
           {"startSpeed", s.startSpeed}, {"direction", s.direction}, {"spreadAngle", s.spreadAngle},
           {"startSize", s.startSize}, {"endSizeScale", s.endSizeScale}, {"gravity", s.gravity},
           {"colorOverLife", keys}, {"duration", s.duration}, {"loop", s.loop}, {"maxParticles", s.maxParticles}};
}

// Each absent member falls back to the value already in s, so a partial object overrides only what
// it names.
void from_json(const nlohmann::json& j, EmitterSettings& s) {
  s.burstCount = memberOr(j, "burstCount", s.burstCount);
  s.ratePerSecond = memberOr(j, "ratePerSecond", s.ratePerSecond);
  s.lifetime = memberOr(j, "lifetime", s.lifetime);
  s.startSpeed = memberOr(j, "startSpeed", s.startSpeed);
  s.direction = memberOr(j, "direction", s.direction);
  s.spreadAngle = memberOr(j, "spreadAngle", s.spreadAngle);
  s.startSize = memberOr(j, "startSize", s.startSize);
  s.endSizeScale = memberOr(j, "endSizeScale", s.endSizeScale);
  if (j.contains("gravity")) s.gravity = j["gravity"].get<Vec2>();
  if (j.contains("colorOverLife")) {
    const Json& keys = j["colorOverLife"];
    // Checked before the clear below, so a value of the wrong type throws with the old keys still
    // in place.
    if (!keys.is_array()) throw std::invalid_argument("\"colorOverLife\" needs an array of keys");
    s.colorOverLife.keys.clear();
    // The array replaces the gradient rather than merging with it. A key without a time gets 0,
    // but one without a colour throws, because at() demands the member.
    for (const Json& k : keys) s.colorOverLife.keys.push_back({memberOr(k, "time", 0.0f), k.at("color").get<Color>()});
  }
  s.duration = memberOr(j, "duration", s.duration);
  s.loop = memberOr(j, "loop", s.loop);
  s.maxParticles = memberOr(j, "maxParticles", s.maxParticles);
}

void SpriteRenderer::submit(RenderContext& ctx) {
  Affine2 model = ctx.worldToScreen * transform().localToWorld2D();
  // Multiplying on the right applies the mirror first, in local space, so the picture flips about
  // the object's own origin whatever its rotation. Shapes are mirrored as well as images.
  if (flipX || flipY) model = model * Affine2::scale({flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f});
  const DrawKey key{sortingLayer, orderInLayer};
  if (!sprite.path.empty()) {
    // A sprite path that fails to load draws nothing: the return below is reached either way, so
    // the shape never stands in for a missing image.
    if (TextureHandle tex = loadImage(ctx, sprite.path)) ctx.list.submitImage(key, tex, sprite, model, color);
    return;
  }
  ctx.list.submitShape(key, shape, model, color);
}

// A negative count becomes 0. Shrinking drops points from the tail; growing an empty line fills it
// with default points. With points A and B, a count of 4 gives A, B, B, B.
void LineRenderer::setPositionCount(int count) {
  count = std::max(0, count);
  Vec3 fill = positions.empty() ? Vec3{} : positions.back();
  positions.resize(static_cast<size_t>(count), fill);
}

// An index outside the line is ignored; it does not grow the line, so call setPositionCount first.
void LineRenderer::setPosition(int index, Vec3 p) {
  if (index >= 0 && index < positionCount()) positions[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::getPosition(int index) const {
  return index >= 0 && index < positionCount() ? positions[static_cast<size_t>(index)] : Vec3{};
}

void LineRenderer::submit(RenderContext& ctx) {
  if (positions.size() < 2) return;
  // The buffer is a member so that its capacity is reused from frame to frame. It ends up holding
  // world-space points in both modes, which is why only worldToScreen is passed on below.
  scratch_.clear();
  for (const Vec3& p : positions) scratch_.push_back(useWorldSpace ? p.xy() : transform().transformPoint(p).xy());
  const DrawKey key{sortingLayer, orderInLayer};
  if (!material.texture.empty()) {
    if (TextureHandle tex = loadImage(ctx, material.texture)) {
      ImageRef ref;
      ref.path = material.texture;
      // An image line takes a single width, the mean of both ends: 0.1 and 0.3 give 0.2. If the
      // texture does not load, control falls through to the plain stroke.
      ctx.list.submitImageLine(key, tex, ref, scratch_, (startWidth + endWidth) * 0.5f, ctx.worldToScreen,
                               startColor * material.color, loop);
      return;
    }
  }
  StrokeStyle style;
  style.startWidth = startWidth;
  style.endWidth = endWidth;
  style.startColor = startColor * material.color;
  style.endColor = endColor * material.color;
  style.closed = loop;
  ctx.list.submitStroke(key, scratch_, style, ctx.worldToScreen);
}

// Creates the system on first need, so play() also works before awake(). The seed is read only
// here; changing it later does not affect an existing system.
void ParticleEmitter::ensure() {
  if (!system_) {
    system_ = std::make_unique<ParticleSystem>(settings, seed);
  }
}

void ParticleEmitter::awake() {
  ensure();
  if (playOnAwake) play();
}

void ParticleEmitter::play() {
  ensure();
  // Copies the settings at each play, so edits to the component's settings reach a system that
  // already exists the next time it is played.
  system_->settings() = settings;
  system_->setOrigin(transform().position().xy());
  system_->play();
}

void ParticleEmitter::stop() {
  if (system_) system_->stop();
}

void ParticleEmitter::clear() {
  if (system_) system_->clear();
}

void ParticleEmitter::update() {
  if (!system_) return;
  // The origin is set before the step so that this frame's simulation uses the object's current
  // position. Only the position is passed: the object's rotation and scale do not reach the
  // particles.
  system_->setOrigin(transform().position().xy());
  system_->update(static_cast<float>(world().time().deltaTime));
}

void ParticleEmitter::submit(RenderContext& ctx) {
  if (!system_) return;
  const DrawKey key{sortingLayer, orderInLayer};
  if (!image.empty()) {
    if (TextureHandle tex = loadImage(ctx, image)) {
      ImageRef ref;
      ref.path = image;
      system_->submit(ctx.list, key, ctx.worldToScreen, tex, ref);
      return;
    }
  }
  // Reached with no image set or when it fails to load; the particles are then drawn without a
  // texture.
  system_->submit(ctx.list, key, ctx.worldToScreen);
}

void ScrollingQuad::update() {
  const float dt = static_cast<float>(world().time().deltaTime);
  textureOffset += scrollSpeed * dt;
  // Keeps only the fractional part, so the offset stays small and precise however long the quad
  // scrolls. An offset of 1.25 becomes 0.25, and -0.25 becomes 0.75 because floor rounds down.
  textureOffset.x -= std::floor(textureOffset.x);
  textureOffset.y -= std::floor(textureOffset.y);
}

void ScrollingQuad::submit(RenderContext& ctx) {
  TextureHandle tex = loadImage(ctx, image.path);
  if (!tex) return;
  // Fit the region to `size` world units whatever its pixel size.
  ImageRef ref = image;
  Affine2 model = ctx.worldToScreen * transform().localToWorld2D();
  // A region without a positive width means the whole texture, so its pixel size is used instead.
  Vec2 px = ref.region.width > 0 ? Vec2{ref.region.width, ref.region.height}
                                 : Vec2{static_cast<float>(tex->width()), static_cast<float>(tex->height())};
  ref.pixelsPerUnit = 1;
  // With one pixel per unit set above, the image measures px units, and this scale brings it to
  // size. A 200 by 50 region on a 2 by 1 quad is scaled by 0.01 and 0.02. The max avoids dividing
  // by zero.
  model = model * Affine2::scale({size.x / std::max(px.x, 1.0f), size.y / std::max(px.y, 1.0f)});
  ctx.list.submitImage({sortingLayer, orderInLayer}, tex, ref, model, color, textureOffset, tiling);
}

void TextMesh::submit(RenderContext& ctx) {
  if (text.empty()) return;
  // Lay the text out in pixels of its own, then map that box onto the world.
  constexpr float kPixelsPerUnit = 100;
  TextStyle style;
  style.size = size * kPixelsPerUnit;
  style.color = color;
  style.bold = bold;
  style.hAlign = HAlign::Centre;
  style.vAlign = VAlign::Middle;
  // The box is centred on the object's origin. The default 2 by 1 box becomes 200 by 100 pixels
  // starting at (-100, -50), and the model below scales it back by 1/100.
  const Rect box{-boxSize.x * kPixelsPerUnit / 2, -boxSize.y * kPixelsPerUnit / 2, boxSize.x * kPixelsPerUnit,
                 boxSize.y * kPixelsPerUnit};
  const Affine2 model = ctx.worldToScreen * transform().localToWorld2D() *
                        Affine2::scale({1 / kPixelsPerUnit, 1 / kPixelsPerUnit});
  ctx.text.submit(ctx.list, {sortingLayer, orderInLayer}, text, style, box, model);
}

// Binds each type and field name to its member. The names are strings apart from the C++
// identifiers, so renaming a member leaves them unchanged. ScrollingQuad's textureOffset is not
// registered; it is running state.
void registerDrawableComponents(ComponentRegistry& r) {
  r.add<SpriteRenderer>("SpriteRenderer")
      .field("sortingLayer", &SpriteRenderer::sortingLayer)
      .field("orderInLayer", &SpriteRenderer::orderInLayer)
      .field("sprite", &SpriteRenderer::sprite)
      .field("shape", &SpriteRenderer::shape)
      .field("color", &SpriteRenderer::color)
      .field("flipX", &SpriteRenderer::flipX)
      .field("flipY", &SpriteRenderer::flipY);
  r.add<LineRenderer>("LineRenderer")
      .field("sortingLayer", &LineRenderer::sortingLayer)
      .field("orderInLayer", &LineRenderer::orderInLayer)
      .field("positions", &LineRenderer::positions)
      .field("useWorldSpace", &LineRenderer::useWorldSpace)
      .field("loop", &LineRenderer::loop)
      .field("startWidth", &LineRenderer::startWidth)
      .field("endWidth", &LineRenderer::endWidth)
      .field("startColor", &LineRenderer::startColor)
      .field("endColor", &LineRenderer::endColor)
      .field("material", &LineRenderer::material);
  r.add<ParticleEmitter>("ParticleEmitter")
      .field("sortingLayer", &ParticleEmitter::sortingLayer)
      .field("orderInLayer", &ParticleEmitter::orderInLayer)
      .field("settings", &ParticleEmitter::settings)
      .field("playOnAwake", &ParticleEmitter::playOnAwake)
      .field("image", &ParticleEmitter::image)
      .field("seed", &ParticleEmitter::seed);
  r.add<TextMesh>("TextMesh")
      .field("sortingLayer", &TextMesh::sortingLayer)
      .field("orderInLayer", &TextMesh::orderInLayer)
      .field("text", &TextMesh::text)
      .field("size", &TextMesh::size)
      .field("color", &TextMesh::color)
      .field("bold", &TextMesh::bold)
      .field("boxSize", &TextMesh::boxSize);
  r.add<ScrollingQuad>("ScrollingQuad")
      .field("sortingLayer", &ScrollingQuad::sortingLayer)
      .field("orderInLayer", &ScrollingQuad::orderInLayer)
      .field("image", &ScrollingQuad::image)
      .field("size", &ScrollingQuad::size)
      .field("tiling", &ScrollingQuad::tiling)
      .field("scrollSpeed", &ScrollingQuad::scrollSpeed)
      .field("color", &ScrollingQuad::color);
}

}  // namespace engine
