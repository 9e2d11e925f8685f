#pragma once
// World-space drawables: a sprite (an image region or a vector shape), a
// line, a particle emitter and a quad whose texture scrolls. Sizes and
// widths are world units; images map pixelsPerUnit pixels to one unit.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/shape.h"
#include "engine/components/renderable.h"
#include "engine/render/particles.h"

namespace engine {

class ComponentRegistry;

// Resolves an image's resource path to a texture (cached by the renderer).
TextureHandle loadImage(RenderContext& context, const std::string& resourcePath);

class SpriteRenderer : public Renderable {
 public:
  std::string_view typeName() const override { return "SpriteRenderer"; }
  ImageRef sprite;                     // used when sprite.path is set
  Shape shape = CircleShape{0.5f, 0};  // used otherwise
  Color color = Color::white();
  bool flipX = false;
  bool flipY = false;

  void submit(RenderContext& context) override;
};

// Points in local or world space; widths in world units interpolated from
// start to end; colours likewise, times the material's colour; a material
// texture is stretched along the line.
struct LineMaterial {
  Color color = Color::white();
  std::string texture;  // image resource path; empty: plain colour
  bool operator==(const LineMaterial&) const = default;
};
void to_json(nlohmann::json& j, const LineMaterial& m);
void to_json(nlohmann::json& j, const EmitterSettings& s);
void from_json(const nlohmann::json& j, EmitterSettings& s);
void from_json(const nlohmann::json& j, LineMaterial& m);

class LineRenderer : public Renderable {
 public:
  std::string_view typeName() const override { return "LineRenderer"; }
  std::vector<Vec3> positions;
  bool useWorldSpace = false;
  bool loop = false;
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor = Color::white();
  Color endColor = Color::white();
  LineMaterial material;

  int positionCount() const { return static_cast<int>(positions.size()); }
  // Growing keeps the points there are and fills with the last one.
  void setPositionCount(int count);
  void setPosition(int index, Vec3 p);
  Vec3 getPosition(int index) const;
  void setWidth(float start, float end) { startWidth = start; endWidth = end; }
  void setColors(Color start, Color end) { startColor = start; endColor = end; }

  void submit(RenderContext& context) override;

 private:
  std::vector<Vec2> scratch_;
};

// A particle system at the object's position, updated on game time.
class ParticleEmitter : public Renderable {
 public:
  std::string_view typeName() const override { return "ParticleEmitter"; }
  EmitterSettings settings;
  bool playOnAwake = false;
  std::string image;  // optional image resource path for each particle
  uint64_t seed = 1;

  void play();
  void stop();
  void clear();
  bool isPlaying() const { return system_ && system_->isPlaying(); }
  ParticleSystem* system() { return system_.get(); }

  void submit(RenderContext& context) override;

 protected:
  void awake() override;
  void update() override;

 private:
  void ensure();
  std::unique_ptr<ParticleSystem> system_;
};

// A quad of `size` world units whose texture offset scrolls by `scrollSpeed`
// (texture repeats per second) on game time.
class ScrollingQuad : public Renderable {
 public:
  std::string_view typeName() const override { return "ScrollingQuad"; }
  ImageRef image;
  Vec2 size{1, 1};
  Vec2 tiling{1, 1};
  Vec2 scrollSpeed{0, 0};
  Vec2 textureOffset{0, 0};
  Color color = Color::white();

  void submit(RenderContext& context) override;

 protected:
  void update() override;
};

void registerDrawableComponents(ComponentRegistry& registry);

}  // namespace engine

namespace engine {

// Text in the world (a label on a hint point, say): `size` is the text
// height in world units; the box of `boxSize` world units is centred on
// the object.
class TextMesh : public Renderable {
 public:
  std::string_view typeName() const override { return "TextMesh"; }
  std::string text;
  float size = 0.4f;
  Color color = Color::white();
  bool bold = false;
  Vec2 boxSize{2, 1};

  void submit(RenderContext& context) override;
};

}  // namespace engine
