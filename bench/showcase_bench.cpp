// One software-rendered frame of the showcase scene at 640 x 1136.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/app/engine.h"
#include "engine/base/console.h"

using namespace engine;

namespace {

void BM_ShowcaseFrame(benchmark::State& state) {
  console::setEchoToStderr(false);
  EngineOptions o;
  o.headless = true;
  o.fixedDt = 1.0 / 60.0;
  // A fixed path that is not emptied here, so files left by an earlier run are still present.
  o.dataDir = std::filesystem::temp_directory_path() / "ink-bench-showcase";
  o.resourcesDir = std::filesystem::path(INK_SOURCE_DIR) / "resources";
  o.screenWidth = 640;
  o.screenHeight = 1136;
  o.scene = "Showcase";
  Engine eng(o);
  eng.loadFirstScene();
  // Ten untimed frames keep scene loading and the first frames' work out of the loop, which then
  // times whole engine frames.
  for (int i = 0; i < 10; ++i) eng.frame();
  for (auto _ : state) eng.frame();
}
BENCHMARK(BM_ShowcaseFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
