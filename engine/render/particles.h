#pragma once
// A small particle simulation, free of scene objects.
//
// Particles live in the emitter's simulation space (local units, y up);
// they are born at origin() and the transform given to submit() maps that
// space to screen pixels. A component simulating in world space moves the
// origin each frame; one simulating locally leaves it at zero and passes
// the object's transform.
//
// Life cycle: play() starts a cycle: the burst is emitted at once, then
// particles at ratePerSecond for `duration` seconds; with `loop` the cycle
// restarts (burst again) every `duration` seconds. stop() ends emission and
// lets live particles finish; clear() also removes them. isPlaying() is
// true while emitting or while any particle is alive.
//
// update(dt) advances by dt seconds. It is deterministic: the same seed,
// settings and sequence of dt give the same particles on every platform.
// Particles emitted during a step are aged by the part of the step after
// their emission time. Main thread (or any single thread) only.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/shape.h"
#include "engine/render/render_types.h"
#include "engine/render/texture_cache.h"

namespace engine {

class DrawList;

struct GradientKey {
  float time = 0;  // 0..1 of a particle's life
  Color color;
};

// Colour keys over 0..1, linearly interpolated, clamped at the ends; no keys
// is white.
struct ColorGradient {
  std::vector<GradientKey> keys;
  Color evaluate(float t) const;
  static ColorGradient constant(Color c) { return {{{0, c}}}; }
  static ColorGradient fade(Color from, Color to) { return {{{0, from}, {1, to}}}; }
};

struct EmitterSettings {
  int burstCount = 0;          // particles at the start of each cycle
  float ratePerSecond = 10;    // steady emission during a cycle (at most 100000)
  float lifetime = 1;          // seconds
  float startSpeed = 1;        // units per second
  float direction = 90;        // degrees, 0 along +x, 90 up
  float spreadAngle = 360;     // degrees, full width of the cone around `direction`
  float startSize = 0.1f;      // diameter in units
  float endSizeScale = 1;      // size multiplier reached at the end of life
  Vec2 gravity{0, 0};          // units per second squared
  ColorGradient colorOverLife;
  float duration = 1;          // seconds of one cycle
  bool loop = false;
  int maxParticles = 1000;     // emission beyond this is dropped (at most 10000)
};

struct Particle {
  Vec2 position;
  Vec2 velocity;
  float age = 0;       // seconds
  float lifetime = 1;  // seconds
  float size = 0.1f;   // diameter at birth
};

// A seedable generator (splitmix64) so runs repeat exactly.
class ParticleRng {
 public:
  explicit ParticleRng(uint64_t seed = 1) : state_(seed) {}
  uint64_t next();
  float next01();  // [0, 1)

 private:
  uint64_t state_;
};

class ParticleSystem {
 public:
  explicit ParticleSystem(EmitterSettings settings = {}, uint64_t seed = 1);

  EmitterSettings& settings() { return settings_; }
  const EmitterSettings& settings() const { return settings_; }
  void setOrigin(Vec2 origin) { origin_ = origin; }
  Vec2 origin() const { return origin_; }
  void reseed(uint64_t seed) { rng_ = ParticleRng(seed); }

  void play();
  void stop();
  void clear();
  bool isPlaying() const { return emitting_ || !particles_.empty(); }
  bool isEmitting() const { return emitting_; }
  void update(float dt);

  std::span<const Particle> particles() const { return particles_; }
  size_t aliveCount() const { return particles_.size(); }
  Color colorOf(const Particle& p) const;
  float sizeOf(const Particle& p) const;

  // All live particles as one draw-list item: circles of their size...
  void submit(DrawList& list, DrawKey key, const Affine2& model, BlendMode blend = BlendMode::Alpha) const;
  // ...or an image region each, `ref` sized so its width is the particle size.
  void submit(DrawList& list, DrawKey key, const Affine2& model, const TextureHandle& texture, const ImageRef& ref,
              BlendMode blend = BlendMode::Alpha) const;

 private:
  void emit(int count, float age);

  EmitterSettings settings_;
  ParticleRng rng_;
  std::vector<Particle> particles_;
  Vec2 origin_{};
  bool emitting_ = false;
  float cycleTime_ = 0;
  float nextEmission_ = 0;  // cycle time of the next steady emission
};

}  // namespace engine
