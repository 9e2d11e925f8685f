// One software-rendered frame of the 640 x 1136 design canvas with a
// representative load, and its parts on their own.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/particles.h"
#include "engine/render/renderer.h"
#include "engine/render/tessellate.h"
#include "engine/render/text.h"
#include "engine/render/texture_cache.h"

namespace engine {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 1136;

// The load shared by the frame and part benchmarks. The part methods only add items to the list;
// drawing happens when the list is flushed between begin() and end(). The first number of each
// item's key rises from -10 for the background through panels, shapes, stroke and particles to 3
// for the labels.
struct Scene {
  std::unique_ptr<Renderer> renderer = Renderer::createHeadless(kWidth, kHeight);
  TextureHandle background;
  std::vector<Vec2> stroke;
  ParticleSystem particles;
  DrawList list;

  Scene() {
    // An opaque vertical gradient, like a painted background.
    RgbaImage bg = RgbaImage::filled(kWidth, kHeight, Rgba8{});
    // The divisors keep each channel inside a byte: at the bottom row red is 230 - 113 = 117 and
    // green 220 - 94 = 126, and at the right edge blue is 200 + 39 = 239. A larger canvas would
    // need these checked again.
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        bg.set(x, y, Rgba8{uint8_t(230 - y / 10), uint8_t(220 - y / 12), uint8_t(200 + x / 16), 255});
    background = renderer->textures().add("background", bg);

    // A finger stroke: 200 points of a wavy diagonal.
    for (int i = 0; i < 200; ++i) {
      // Dividing by 199 rather than 200 makes the last point land on t = 1. The line runs from
      // (80, 200) to about (566, 840).
      float t = static_cast<float>(i) / 199.0f;
      stroke.push_back({80 + 480 * t + 40 * std::sin(t * 19), 200 + 700 * t + 60 * std::sin(t * 11)});
    }

    EmitterSettings s;
    // A single burst with no steady emission, and a lifetime far longer than the one second
    // simulated below, so the particle count does not drift between frames.
    s.burstCount = 100;
    s.ratePerSecond = 0;
    s.lifetime = 100;
    s.duration = 100;
    s.startSpeed = 60;
    s.spreadAngle = 360;
    s.startSize = 10;
    s.gravity = {0, -20};
    s.colorOverLife = ColorGradient::fade(Color{1, 0.8f, 0.2f, 1}, Color{1, 0.2f, 0.1f, 0});
    particles = ParticleSystem(s, 3);
    particles.setOrigin({320, 700});
    particles.play();
    // Spreads the particles out from their common origin. The scene does not update them again, so
    // every frame draws the same picture.
    particles.update(1.0f);
  }

  // The image has the size of the canvas and is placed at one pixel per unit, so it covers the
  // whole canvas unscaled.
  void backgroundImage() {
    ImageRef ref;
    ref.pivot = {0, 0};
    ref.pixelsPerUnit = 1;
    list.submitImage({-10, 0}, background, ref, Affine2::identity());
  }
  void panels() {
    list.submitShape({-5, 0}, RoundedRectShape{{600, 300}, 40}, Affine2::translate({320, 950}), Color{0.95f, 0.93f, 0.88f, 1});
    list.submitShape({-5, 1}, RoundedRectShape{{600, 500}, 40}, Affine2::translate({320, 520}), Color{1, 1, 1, 1});
    // The only panel with alpha below 1, which brings blending into the load.
    list.submitShape({-5, 2}, RoundedRectShape{{560, 120}, 30}, Affine2::translate({320, 120}), Color{0.2f, 0.3f, 0.5f, 0.85f});
  }
  void shapes() {
    // Lays out six columns by five rows and uses each of the five shape kinds six times. For
    // example, i = 13 is column 1, row 2, at (164, 540), turned by 169 and drawn as the star
    // polygon.
    for (int i = 0; i < 30; ++i) {
      // i / 6 is meant to be an integer division: it gives the row, and only then is it converted
      // to float.
      const float x = 60 + static_cast<float>(i % 6) * 104, y = 300 + static_cast<float>(i / 6) * 120;
      const Affine2 m = Affine2::trs({x, y}, static_cast<float>(i) * 13, {1, 1});
      // Every third shape is translucent; as 3 and 5 share no factor, each kind gets two
      // translucent ones. At i = 29 red is 0.925 and blue 0.32, so the ramps stay within 0 to 1.
      const Color c{0.2f + 0.025f * static_cast<float>(i), 0.5f, 0.9f - 0.02f * static_cast<float>(i), i % 3 ? 1.0f : 0.7f};
      switch (i % 5) {
        case 0: list.submitShape({0, i}, CircleShape{28}, m, c); break;
        case 1: list.submitShape({0, i}, RingShape{18, 28}, m, c); break;
        case 2: list.submitShape({0, i}, RoundedRectShape{{60, 40}, 10}, m, c); break;
        case 3: list.submitShape({0, i}, PolygonShape{{{0, 30}, {8, 8}, {30, 6}, {12, -6}, {18, -28}, {0, -14},
                                                        {-18, -28}, {-12, -6}, {-30, 6}, {-8, 8}}}, m, c); break;
        case 4: list.submitShape({0, i}, PolylineShape{{{-25, -20}, {0, 20}, {25, -20}}, 6, false}, m, c); break;
      }
    }
  }
  void strokeLine() {
    StrokeStyle style{6, 22, Color{0.1f, 0.1f, 0.2f, 1}, Color{0.3f, 0.2f, 0.6f, 1}};
    list.submitStroke({1, 0}, stroke, style, Affine2::identity());
  }
  void particleDraw() { particles.submit(list, {2, 0}, Affine2::identity()); }
  // One body style is changed between submissions, so the order of the assignments matters: the
  // score is right-aligned and black, the last line centred and white.
  void labels() {
    TextRenderer& text = renderer->text();
    TextStyle title;
    title.size = 48;
    title.bold = true;
    title.hAlign = HAlign::Centre;
    title.color = Color{0.15f, 0.1f, 0.3f, 1};
    text.submit(list, {3, 0}, "Ink Trail", title, {0, 1000, 640, 100});
    TextStyle body;
    body.size = 28;
    body.color = Color::black();
    text.submit(list, {3, 1}, "Level <b>12</b>  <color=orange>3 stars</color>", body, {40, 920, 560, 60});
    body.hAlign = HAlign::Right;
    text.submit(list, {3, 2}, "Score 12,480", body, {40, 880, 560, 40});
    body.hAlign = HAlign::Centre;
    body.color = Color::white();
    text.submit(list, {3, 3}, "Draw a line to guide the ball into the cup", body, {60, 60, 520, 120});
  }
  // The list is not cleared here, so repeated frames rely on flush() leaving it empty.
  void frame(bool withBackground) {
    renderer->begin(Color{0.9f, 0.9f, 0.85f, 1});
    if (withBackground) backgroundImage();
    panels();
    shapes();
    strokeLine();
    particleDraw();
    labels();
    list.flush(*renderer);
    renderer->end();
  }
};

// Built on first use and then shared, so set-up is paid once. Callers fetch it before their timed
// loop, which keeps construction out of the results.
Scene& scene() {
  static Scene s;
  return s;
}

void BM_ShowcaseFrame(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) s.frame(state.range(0) != 0);
  // Read once after the loop, not summed over the iterations.
  state.counters["triangles"] = s.renderer->stats().triangles;
  state.counters["blits"] = s.renderer->stats().rectCopies + s.renderer->stats().rectFills;
}
BENCHMARK(BM_ShowcaseFrame)->Arg(1)->Arg(0)->ArgName("backgroundImage")->Unit(benchmark::kMillisecond);

// The part is a template argument, so each one gets its own benchmark function around the same
// begin, flush and end.
template <void (Scene::*Part)()>
void BM_Part(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    s.renderer->begin(Color::black());
    (s.*Part)();
    s.list.flush(*s.renderer);
    s.renderer->end();
  }
}
// The baseline for the parts: subtract it from a part's time to get the cost of that part alone.
void BM_Clear(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    s.renderer->begin(Color::black());
    s.renderer->end();
  }
}
BENCHMARK(BM_Clear)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Part, &Scene::backgroundImage)->Name("BM_BackgroundImage")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Part, &Scene::panels)->Name("BM_Panels")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Part, &Scene::shapes)->Name("BM_Shapes30")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Part, &Scene::strokeLine)->Name("BM_Stroke200")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Part, &Scene::particleDraw)->Name("BM_Particles100")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Part, &Scene::labels)->Name("BM_Labels")->Unit(benchmark::kMillisecond);

// With 200 particles per second living half a second, emission settles at about 100 alive, after
// roughly 30 updates. That ramp is inside the timed loop, and the alive counter shows where the
// run ended.
void BM_ParticleUpdate(benchmark::State& state) {
  EmitterSettings s;
  s.ratePerSecond = 200;
  s.lifetime = 0.5f;
  s.loop = true;
  s.gravity = {0, -10};
  ParticleSystem ps(s);
  ps.play();
  for (auto _ : state) ps.update(1 / 60.0f);
  state.counters["alive"] = static_cast<double>(ps.aliveCount());
}
BENCHMARK(BM_ParticleUpdate);

// Submitting is linear in the items: the time per item stays flat from 1k
// to 64k submissions (an exact reserve per add once made it quadratic).
void BM_SubmitItems(benchmark::State& state) {
  Mesh mesh;
  appendCircle(mesh, {}, 10, 16, Color::white());
  DrawList list;
  for (auto _ : state) {
    // Clearing instead of flushing leaves rendering out, so only the submissions are measured.
    list.clear();
    for (int64_t i = 0; i < state.range(0); ++i) list.submitMesh({}, mesh, Affine2::translate({1, 1}));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SubmitItems)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine
