// Frame-loop costs of the engine core on a virtual clock.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/base/console.h"
#include "engine/base/json_document.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// The world gets its time from a VirtualClock built with 1/60 s, so the benchmarks below drive it
// by calling step() themselves. Echo to stderr is switched off first, to keep console printing out
// of the timings.
std::unique_ptr<World> makeWorld() {
  console::setEchoToStderr(false);
  WorldConfig cfg;
  cfg.dataFolder = std::filesystem::temp_directory_path() / "ink-bench-core";
  cfg.resourcesFolder = std::filesystem::temp_directory_path();
  cfg.clock = std::make_unique<VirtualClock>(1.0 / 60.0);
  // The config owns its clock through a unique_ptr, so it cannot be copied and has to be moved
  // into the world.
  return std::make_unique<World>(std::move(cfg));
}

// A component with almost no work in update(), so a frame full of them shows the cost of the
// engine's dispatch. It also serves as the host for routines and as the component type named in
// the generated documents.
struct Spinner : Component {
  float angle = 0;
  void update() override { angle += 1.0f; }
};

// At 1/60 s per frame, 1e9 seconds is 6e10 frames, so no routine finishes during a run and the
// number waiting stays constant.
Routine waitLong() { co_await WaitSeconds{1e9}; }

void BM_EmptyFrame(benchmark::State& state) {
  auto w = makeWorld();
  for (auto _ : state) w->step();
}
BENCHMARK(BM_EmptyFrame);

void BM_FrameWith1000Components(benchmark::State& state) {
  auto w = makeWorld();
  for (int i = 0; i < 1000; ++i) w->createObject("o").addComponent<Spinner>();
  // One untimed step keeps the first frame after creation out of the measurement.
  w->step();
  for (auto _ : state) w->step();
}
BENCHMARK(BM_FrameWith1000Components);

void BM_FrameWith10000WaitingRoutines(benchmark::State& state) {
  auto w = makeWorld();
  auto& host = w->createObject("host").addComponent<Spinner>();
  for (int i = 0; i < 10000; ++i) host.startRoutine(waitLong());
  w->step();
  for (auto _ : state) w->step();
}
BENCHMARK(BM_FrameWith10000WaitingRoutines);

}  // namespace

// Loading is linear in a document's size: time per object stays flat as the
// count grows (range 1k..32k); a quadratic path shows as a rising per-item time.
std::string documentOf(int roots, int children) {
  // The first root carries the children and has no Spinner; the other roots have one each.
  // documentOf(2, 1) gives r0 with one child "c", followed by one root "r". With no children the
  // array is empty but still valid JSON.
  std::string doc = R"({"roots": [{"name": "r0", "children": [)";
  for (int i = 0; i < children; ++i) doc += std::string(i ? "," : "") + R"({"name": "c", "components": [{"type": "Spinner"}]})";
  doc += "]}";
  for (int i = 1; i < roots; ++i) doc += R"(, {"name": "r", "components": [{"type": "Spinner"}]})";
  return doc + "]}";
}

// The timed loop covers parsing, building the template, instantiating and destroying, so the
// per-item time is for the whole round trip.
void loadDocument(benchmark::State& state, int roots, int children) {
  auto w = makeWorld();
  // Must match the type name that documentOf writes.
  w->registry().add<Spinner>("Spinner");
  const std::string text = documentOf(roots, children);
  for (auto _ : state) {
    JsonReadResult read = parseJson(text, "bench");
    auto doc = ObjectTemplate::parse(*read.value, "bench", nullptr);
    w->instantiate(*doc);
    // Clears the world after each pass; otherwise objects would pile up and later iterations would
    // run in an ever larger world.
    for (SceneObject* r : w->rootObjects()) w->destroyImmediate(*r);
  }
  // r0 is counted in roots, so the sum is the exact number of objects in the document.
  state.SetItemsProcessed(state.iterations() * (roots + children));
}

void BM_LoadRoots(benchmark::State& state) { loadDocument(state, static_cast<int>(state.range(0)), 0); }
// Runs at 1024, 4096, 16384 and 32768; the upper bound is added although it is not a power of
// four.
BENCHMARK(BM_LoadRoots)->RangeMultiplier(4)->Range(1 << 10, 1 << 15)->Unit(benchmark::kMillisecond);

void BM_LoadChildren(benchmark::State& state) { loadDocument(state, 1, static_cast<int>(state.range(0))); }
BENCHMARK(BM_LoadChildren)->RangeMultiplier(4)->Range(1 << 10, 1 << 15)->Unit(benchmark::kMillisecond);

void BM_ParseSiblingObjects(benchmark::State& state) {
  std::string text = "[";
  for (int64_t i = 0; i < state.range(0); ++i) text += std::string(i ? "," : "") + R"({"a": 1})";
  text += "]";
  for (auto _ : state) benchmark::DoNotOptimize(parseJson(text, "bench"));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseSiblingObjects)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Unit(benchmark::kMillisecond);
