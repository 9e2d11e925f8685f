// Tween service cost per frame. Run by hand:
//   build/bench/tween_bench --benchmark_min_time=1s
// Target: under 100 us per frame for 1,000 running float / Vec3 tweens.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/tween/tween_service.h"

namespace {

using engine::Ease;
using engine::LoopMode;
using engine::TweenService;
using engine::Vec3;

struct Mover : engine::Trackable {
  float alpha = 0;
  Vec3 position;
};

constexpr float kFrame = 1.0f / 60.0f;

// Half float, half Vec3 tweens on live targets, never ending (yoyo), with
// a mix of durations so loops end on different frames; the default ease, or
// every ease in turn.
void startTweens(TweenService& tweens, std::vector<std::unique_ptr<Mover>>& movers, int count, bool everyEase) {
  for (int i = 0; i < count; ++i) {
    auto& m = movers.emplace_back(std::make_unique<Mover>());
    const float seconds = 0.5f + 0.1f * static_cast<float>(i % 7);
    const auto curve = everyEase ? static_cast<Ease>(i % engine::kEaseCount) : engine::kDefaultEase;
    if (i % 2 == 0) {
      tweens.to<float>(m.get(), [](Mover& o) { return o.alpha; }, [](Mover& o, float v) { o.alpha = v; }, 1.0f, seconds)
          .ease(curve)
          .loops(engine::kInfiniteLoops, LoopMode::Yoyo);
    } else {
      tweens.to<Vec3>(m.get(), [](Mover& o) { return o.position; }, [](Mover& o, Vec3 v) { o.position = v; },
                      Vec3{100, 200, 0}, seconds)
          .ease(curve)
          .loops(engine::kInfiniteLoops, LoopMode::Yoyo);
    }
  }
}

void BM_UpdateRunningTweens(benchmark::State& state) {
  TweenService tweens;
  std::vector<std::unique_ptr<Mover>> movers;
  startTweens(tweens, movers, static_cast<int>(state.range(0)), state.range(1) != 0);
  tweens.update(kFrame, kFrame);
  for (auto _ : state) {
    tweens.update(kFrame, kFrame);
    benchmark::ClobberMemory();
  }
  state.counters["tweens"] = tweens.count();
  state.counters["per_tween_ns"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
      benchmark::Counter::kIs1000);
}
// Args: tween count, every ease (1) or the default one (0).
BENCHMARK(BM_UpdateRunningTweens)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMicrosecond);

// Sequences: 250 of four steps each (1,000 tweens), looping.
void BM_UpdateRunningSequences(benchmark::State& state) {
  TweenService tweens;
  std::vector<std::unique_ptr<Mover>> movers;
  for (int i = 0; i < 250; ++i) {
    auto& m = movers.emplace_back(std::make_unique<Mover>());
    auto get = [](Mover& o) { return o.position; };
    auto set = [](Mover& o, Vec3 v) { o.position = v; };
    auto fade = [](Mover& o) { return o.alpha; };
    auto setFade = [](Mover& o, float v) { o.alpha = v; };
    tweens.sequence()
        .append(tweens.to<Vec3>(m.get(), get, set, Vec3{10, 0, 0}, 0.3f))
        .join(tweens.to<float>(m.get(), fade, setFade, 1.0f, 0.2f))
        .append(tweens.to<Vec3>(m.get(), get, set, Vec3{0, 10, 0}, 0.3f))
        .append(tweens.to<float>(m.get(), fade, setFade, 0.0f, 0.2f))
        .loops(engine::kInfiniteLoops);
  }
  tweens.update(kFrame, kFrame);
  for (auto _ : state) {
    tweens.update(kFrame, kFrame);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_UpdateRunningSequences)->Unit(benchmark::kMicrosecond);

// Creating 1,000 tweens, their first update, and killing them all.
void BM_CreateUpdateKill(benchmark::State& state) {
  TweenService tweens;
  std::vector<std::unique_ptr<Mover>> movers;
  for (auto _ : state) {
    movers.clear();
    startTweens(tweens, movers, 1000, false);
    tweens.update(kFrame, kFrame);
    tweens.killAll();
  }
}
BENCHMARK(BM_CreateUpdateKill)->Unit(benchmark::kMicrosecond);

}  // namespace
