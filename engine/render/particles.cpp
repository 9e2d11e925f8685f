/*
 * Simulates one emitter's particles under constant gravity and draws the live ones as a single
 * mesh. play() restarts the cycle and fires the burst; update() moves and expires existing
 * particles first, then emits those due during the step, already aged to its end, so long frames
 * do not bunch them at the origin. stop() lets live particles run out, while clear() removes them
 * at once. Drawing changes no particle state but overwrites the draw list's scratch mesh.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/render/draw_list.h"
#include "engine/render/tessellate.h"

namespace engine {

// Expects keys in ascending time; outside their range the nearest end colour holds. With keys at 0
// and 0.5, t = 0.25 blends them halfway. Two keys at the same time make a hard colour step.
Color ColorGradient::evaluate(float t) const {
  if (keys.empty()) return Color::white();
  if (t <= keys.front().time) return keys.front().color;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      const GradientKey& a = keys[i - 1];
      const GradientKey& b = keys[i];
      const float span = b.time - a.time;
      return span > 0 ? Color::lerp(a.color, b.color, (t - a.time) / span) : b.color;
    }
  }
  return keys.back().color;
}

// SplitMix64: the state advances by a constant and a mixed copy is returned, so equal seeds replay
// equal sequences.
uint64_t ParticleRng::next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Keeps the top 24 bits, which a float holds exactly, so the result stays below 1.
float ParticleRng::next01() { return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24); }

ParticleSystem::ParticleSystem(EmitterSettings settings, uint64_t seed) : settings_(std::move(settings)), rng_(seed) {}

namespace {

// Settings come from documents: bound what drives loops and memory.
constexpr int kMaxParticles = 10000;
constexpr float kMaxRate = 100000;  // particles per second

int particleLimit(const EmitterSettings& s) { return std::clamp(s.maxParticles, 0, kMaxParticles); }

}  // namespace

void ParticleSystem::emit(int count, float age) {
  const EmitterSettings& s = settings_;
  const auto limit = static_cast<size_t>(particleLimit(s));
  for (int i = 0; i < count; ++i) {
    if (particles_.size() >= limit) return;
    // Drawn before the lifetime test, so an emission too old to keep still advances the random
    // sequence. Direction 90 with spread 60 gives angles from 60 to 120 degrees.
    const float angle = (s.direction + (rng_.next01() - 0.5f) * s.spreadAngle) * kDegToRad;
    if (age >= s.lifetime) continue;
    Particle p;
    p.velocity = Vec2{std::cos(angle), std::sin(angle)} * s.startSpeed;
    // Must come before gravity is added to the velocity, since the formula uses the starting
    // velocity.
    p.position = origin_ + p.velocity * age + s.gravity * (0.5f * age * age);
    p.velocity += s.gravity * age;
    p.age = age;
    p.lifetime = s.lifetime;
    p.size = s.startSize;
    particles_.push_back(p);
  }
}

void ParticleSystem::play() {
  emitting_ = true;
  cycleTime_ = 0;
  // The first steady emission comes one interval after the start; the burst covers time zero.
  nextEmission_ = settings_.ratePerSecond > 0 ? 1.0f / settings_.ratePerSecond : 0;
  emit(settings_.burstCount, 0);
}

void ParticleSystem::stop() { emitting_ = false; }

void ParticleSystem::clear() {
  emitting_ = false;
  particles_.clear();
}

void ParticleSystem::update(float dt) {
  // Written this way to reject NaN as well as zero and negative steps.
  if (!(dt > 0)) return;
  const Vec2 g = settings_.gravity;
  for (Particle& p : particles_) {
    p.position += p.velocity * dt + g * (0.5f * dt * dt);
    p.velocity += g * dt;
    p.age += dt;
  }
  // Expired particles go before anything is emitted, freeing room under the particle limit.
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());
  if (!emitting_) return;

  const float duration = std::max(settings_.duration, 1e-3f);
  const float rate = std::isfinite(settings_.ratePerSecond) ? std::min(settings_.ratePerSecond, kMaxRate) : 0.0f;
  const float step = rate > 0 ? 1.0f / rate : 0;
  float t1 = cycleTime_ + dt;  // cycle time at the end of this step
  for (int cycles = 0; cycles < 1000; ++cycles) {
    const float end = std::min(t1, duration);
    if (rate > 0) {
      // Bounded as well when the time is so large that a step no longer moves it.
      for (int n = 0; nextEmission_ <= end && nextEmission_ < duration && n <= kMaxParticles; ++n) {
        // At 20 per second, a 0.1 s step from cycle time 0 emits at 0.05 and 0.1, with ages of
        // about 0.05 and 0.
        emit(1, t1 - nextEmission_);
        nextEmission_ += step;
      }
    }
    if (t1 < duration) {
      cycleTime_ = t1;
      return;
    }
    if (!settings_.loop) {
      emitting_ = false;
      cycleTime_ = duration;
      return;
    }
    t1 -= duration;
    // An emission due exactly at the cycle's end was held back above and becomes time 0 of the
    // next cycle. With duration 1, cycle time 0.9 and dt 0.3, t1 becomes 0.2, which is also the
    // new burst's age.
    nextEmission_ = std::max(nextEmission_ - duration, 0.0f);
    emit(settings_.burstCount, t1);
  }
  // Reached only when one step spans 1000 whole cycles; the time left over is dropped.
  cycleTime_ = 0;
}

Color ParticleSystem::colorOf(const Particle& p) const {
  return settings_.colorOverLife.evaluate(p.lifetime > 0 ? p.age / p.lifetime : 1.0f);
}

float ParticleSystem::sizeOf(const Particle& p) const {
  const float t = p.lifetime > 0 ? clamp01(p.age / p.lifetime) : 1.0f;
  return p.size * lerp(1.0f, settings_.endSizeScale, t);
}

void ParticleSystem::submit(DrawList& list, DrawKey key, const Affine2& model, BlendMode blend) const {
  if (particles_.empty()) return;
  Mesh& mesh = list.scratch();
  mesh.clear();
  const float ppu = pixelScale(model);
  for (const Particle& p : particles_) {
    const float r = sizeOf(p) * 0.5f;
    appendCircle(mesh, p.position, r, circleSegmentsFor(r * ppu), colorOf(p));
  }
  list.submitMesh(key, mesh, model, Color::white(), {}, blend);
}

void ParticleSystem::submit(DrawList& list, DrawKey key, const Affine2& model, const TextureHandle& texture,
                            const ImageRef& ref, BlendMode blend) const {
  const Texture* tex = texture.get();
  if (!tex || particles_.empty()) return;
  const Rect region = imageRegion(ref, *tex);
  Mesh& mesh = list.scratch();
  mesh.clear();
  ImageRef sized = ref;
  for (const Particle& p : particles_) {
    const float size = sizeOf(p);
    if (!(size > 0)) continue;
    // Scales the region so its width equals the particle's size: 64 pixels at size 2 gives 32
    // pixels per unit. The size test above prevents a division by zero.
    sized.pixelsPerUnit = region.width / size;
    const size_t first = mesh.vertices.size();
    appendImage(mesh, *tex, sized, colorOf(p));
    // appendImage is given no position, so only the vertices it just added are moved to the
    // particle.
    for (size_t i = first; i < mesh.vertices.size(); ++i) mesh.vertices[i].position += p.position;
  }
  list.submitMesh(key, mesh, model, Color::white(), texture, blend);
}

}  // namespace engine
