/*
 * Checks a particle system by stepping it through known times and comparing counts, positions,
 * colours and sizes with values worked out by hand. The tests build emitter settings, call play()
 * and then update() with chosen steps. Playing and emitting are separate states: emission can end
 * while live particles keep the system playing. The last test draws particles through a draw list
 * and reads the pixels back.
 */
#include "engine/render/particles.h"

#include <gtest/gtest.h>

#include "render_test_util.h"

namespace engine {
namespace {

using namespace engine::test;

EmitterSettings settings(int burst, float rate, float lifetime, float duration, bool loop) {
  EmitterSettings s;
  s.burstCount = burst;
  s.ratePerSecond = rate;
  s.lifetime = lifetime;
  s.duration = duration;
  s.loop = loop;
  return s;
}

TEST(Particles, BurstThenExpiry) {
  ParticleSystem ps(settings(25, 0, 0.5f, 0.1f, false));
  EXPECT_FALSE(ps.isPlaying());
  ps.play();
  // The burst is born inside play() itself, before any update.
  EXPECT_EQ(ps.aliveCount(), 25u);
  ps.update(0.2f);
  EXPECT_FALSE(ps.isEmitting());  // the 0.1 s cycle is over
  EXPECT_TRUE(ps.isPlaying());    // but particles live on
  EXPECT_EQ(ps.aliveCount(), 25u);
  // The age is now 0.2 + 0.29 = 0.49 s, just short of the 0.5 s lifetime; the next step takes it
  // to 0.51 s.
  ps.update(0.29f);
  EXPECT_EQ(ps.aliveCount(), 25u);
  ps.update(0.02f);
  EXPECT_EQ(ps.aliveCount(), 0u);
  EXPECT_FALSE(ps.isPlaying());
}

TEST(Particles, StopLetsLiveParticlesFinishAndClearRemovesThem) {
  ParticleSystem ps(settings(0, 100, 1, 1, true));
  ps.play();
  // Half a second at 100 per second gives about 50 particles, and the check for more than 40
  // leaves room for rounding.
  for (int i = 0; i < 30; ++i) ps.update(1 / 60.0f);
  const size_t alive = ps.aliveCount();
  EXPECT_GT(alive, 40u);
  ps.stop();
  ps.update(0.5f);
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_EQ(ps.aliveCount(), alive);  // none born, none old enough to die
  // Even a particle born at the moment of stop() is now 1.1 s old, past its lifetime of 1 s.
  ps.update(0.6f);
  EXPECT_FALSE(ps.isPlaying());

  ps.play();
  ps.update(0.1f);
  ASSERT_TRUE(ps.isPlaying());
  // Unlike stop(), this ends the run at once, although the emitter loops and its particles are
  // young.
  ps.clear();
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_EQ(ps.aliveCount(), 0u);
}

TEST(Particles, EmissionDoesNotDependOnTheStepSize) {
  EmitterSettings s = settings(3, 40, 2, 1, true);
  s.gravity = {0, -9};
  s.startSpeed = 5;
  ParticleSystem coarse(s, 7), fine(s, 7);
  coarse.play();
  fine.play();
  // One big step against 90 small ones. Particles born in the middle of a step may only move for
  // the rest of it, and gravity must follow the exact curve: simply adding velocity times step
  // would put the first burst about 10 units off in the coarse run.
  coarse.update(1.5f);
  for (int i = 0; i < 90; ++i) fine.update(1.5f / 90);
  // Two bursts (at 0 and 1 s) and 40 per second over 1.5 s, less the ones
  // still due in the second cycle's first instant.
  ASSERT_EQ(coarse.aliveCount(), fine.aliveCount());
  EXPECT_NEAR(static_cast<float>(coarse.aliveCount()), 6 + 60, 1);
  for (size_t i = 0; i < coarse.aliveCount(); ++i) {
    EXPECT_NEAR(coarse.particles()[i].position.x, fine.particles()[i].position.x, 1e-3f);
    EXPECT_NEAR(coarse.particles()[i].position.y, fine.particles()[i].position.y, 1e-3f);
  }
}

TEST(Particles, SeedDecidesTheRun) {
  EmitterSettings s = settings(20, 0, 5, 1, false);
  // The runs are compared by position, so the particles have to move for the seed to show.
  s.startSpeed = 3;
  ParticleSystem a(s, 42), b(s, 42), c(s, 43);
  for (auto* ps : {&a, &b, &c}) {
    ps->play();
    ps->update(0.5f);
  }
  bool allSame = true, anyDifferent = false;
  for (size_t i = 0; i < 20; ++i) {
    allSame = allSame && a.particles()[i].position == b.particles()[i].position;
    // One differing particle is enough, since two seeds may agree on some of them.
    anyDifferent = anyDifferent || !(a.particles()[i].position == c.particles()[i].position);
  }
  EXPECT_TRUE(allSame);
  EXPECT_TRUE(anyDifferent);
}

TEST(Particles, MotionSpreadColourAndSize) {
  EmitterSettings s = settings(50, 0, 2, 1, false);
  s.startSpeed = 4;
  s.direction = 90;
  s.spreadAngle = 20;
  s.gravity = {0, -2};
  s.startSize = 1;
  s.endSizeScale = 0;
  s.colorOverLife = ColorGradient::fade(Color::red(), Color{0, 0, 1, 0});
  ParticleSystem ps(s);
  ps.setOrigin({10, 0});
  ps.play();
  ps.update(1);
  for (const Particle& p : ps.particles()) {
    // Within 10 degrees of straight up at 4 units/s, less gravity's 1 unit.
    Vec2 d = p.position - Vec2{10, 0} + Vec2{0, 1};
    // After exactly 1 s the displacement without gravity equals the starting velocity, so its
    // length is the start speed.
    EXPECT_NEAR(d.magnitude(), 4, 1e-3f);
    EXPECT_LE(std::abs(d.x), 4 * std::sin(10 * kDegToRad) + 1e-3f);
    EXPECT_NEAR(p.velocity.y, d.y / 1 - 2, 1e-3f);
    Color c = ps.colorOf(p);
    // At age 1 of 2 s every value is halfway: red and alpha go from 1 to 0, and so does the size.
    EXPECT_NEAR(c.r, 0.5f, 1e-4f);
    EXPECT_NEAR(c.a, 0.5f, 1e-4f);
    EXPECT_NEAR(ps.sizeOf(p), 0.5f, 1e-4f);
  }
  ColorGradient g{{{0, Color::black()}, {0.25f, Color::white()}, {1, Color::red()}}};
  EXPECT_EQ(g.evaluate(-1), Color::black());
  EXPECT_EQ(g.evaluate(0.25f), Color::white());
  // 0.625 lies midway between the keys at 0.25 and 1, so green is halfway from white's 1 to red's
  // 0.
  EXPECT_NEAR(g.evaluate(0.625f).g, 0.5f, 1e-5f);
  EXPECT_EQ(g.evaluate(2), Color::red());
  EXPECT_EQ(ColorGradient{}.evaluate(0.5f), Color::white());
}

TEST(Particles, LoopsRepeatTheBurstAndRespectTheCap) {
  EmitterSettings s = settings(5, 0, 10, 0.5f, true);
  ParticleSystem ps(s);
  ps.play();
  ps.update(1.2f);
  EXPECT_EQ(ps.aliveCount(), 15u);  // bursts at 0, 0.5 and 1.0
  // The cap is changed on the running system. The burst at 1.5 s would make 20, but only two more
  // fit.
  ps.settings().maxParticles = 17;
  ps.update(0.5f);
  EXPECT_EQ(ps.aliveCount(), 17u);
}

TEST_F(HeadlessTest, ParticlesSubmitAsCirclesOrImages) {
  EmitterSettings s = settings(1, 0, 1, 1, false);
  s.startSpeed = 0;
  // The size is the full width: 5 units either way, so a pixel 6 above the centre stays black.
  s.startSize = 10;
  s.colorOverLife = ColorGradient::constant(Color::red());
  ParticleSystem ps(s);
  ps.play();
  TextureHandle tex = renderer->textures().add("dot", RgbaImage::filled(4, 4, kWhite));
  RgbaImage img = frame([&](DrawList& list) {
    ps.submit(list, {}, Affine2::translate({16, 16}));
    ps.submit(list, {}, Affine2::translate({48, 48}), tex, ImageRef{});
  });
  EXPECT_EQ(img.atScreen(16, 16), kRed);
  EXPECT_EQ(img.atScreen(16, 22), kBlack);
  EXPECT_EQ(img.atScreen(48, 48), kRed);  // white texel tinted by the particle colour
  EXPECT_EQ(img.atScreen(44, 44), kRed);  // a square, corners included
  EXPECT_EQ(img.atScreen(48, 54), kBlack);
}

}  // namespace
}  // namespace engine
