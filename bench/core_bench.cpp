// Frame-loop costs of the engine core on a virtual clock.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/base/console.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

std::unique_ptr<World> makeWorld() {
  console::setEchoToStderr(false);
  WorldConfig cfg;
  cfg.dataFolder = std::filesystem::temp_directory_path() / "ink-bench-core";
  cfg.resourcesFolder = std::filesystem::temp_directory_path();
  cfg.clock = std::make_unique<VirtualClock>(1.0 / 60.0);
  return std::make_unique<World>(std::move(cfg));
}

struct Spinner : Component {
  float angle = 0;
  void update() override { angle += 1.0f; }
};

Routine waitLong() { co_await WaitSeconds{1e9}; }

void BM_EmptyFrame(benchmark::State& state) {
  auto w = makeWorld();
  for (auto _ : state) w->step();
}
BENCHMARK(BM_EmptyFrame);

void BM_FrameWith1000Components(benchmark::State& state) {
  auto w = makeWorld();
  for (int i = 0; i < 1000; ++i) w->createObject("o").addComponent<Spinner>();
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
