// KXGameLog: what one LogEvent costs the calling (main) thread.
//
// - BM_LogEvent_WorkerPool: the logger as built (a queue and two workers),
//   on the analytics stand-in writing to a temporary data folder.
// - BM_LogEvent_ThreadPerEvent: the same worker steps started on a new
//   thread per event, for comparison (only the start is on the caller).
// - BM_FrameWithTenEvents: engine frames that log ten events each, on the
//   stand-in and on a client that takes 1 ms per event; neither the calls
//   nor the frames may follow the client.
//
// Each call builds the event's three-entry map and logs it; p50_us, p99_us
// and max_us are per-call latencies on the calling thread. drain_ms is the
// time the workers needed afterwards to get through the queue (not paid by
// the caller). Runs with a fixed number of calls, so the queue stays bounded.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analytics/analytics_services.h"
#include "analytics/kx_game_log.h"
#include "engine/app/engine.h"
#include "engine/base/console.h"
#include "engine/core/world.h"
#include "platform/analytics_client.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A headless engine whose World offers an analytics stand-in with the given clock.
class Rig {
 public:
  explicit Rig(const std::string& name, platform::RealClock clock = {}) {
    engine::console::setEchoToStderr(false);
    dir_ = fs::temp_directory_path() / ("ink_bench_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    engine::EngineOptions o;
    o.headless = true;
    o.fixedDt = 1.0 / 60.0;
    o.dataDir = dir_;
    o.resourcesDir = fs::path(INK_SOURCE_DIR) / "resources";
    engine_ = std::make_unique<engine::Engine>(o);
    client_ = clock ? std::make_unique<platform::AnalyticsClient>(dir_, platform::AnalyticsSettings{}, std::move(clock))
                    : std::make_unique<platform::AnalyticsClient>(dir_);
    engine_->world().setService<platform::AnalyticsClient>(client_.get());
    services_ = std::make_unique<ink::AnalyticsServices>(engine_->world());
  }
  ~Rig() {
    ink::KXGameLog::Flush();
    services_.reset();
    engine_->world().setService<platform::AnalyticsClient>(nullptr);
    client_.reset();
    engine_.reset();
    fs::remove_all(dir_);
  }

  ink::AnalyticsSink sink() const { return services_->sink(); }
  engine::Engine& engine() { return *engine_; }

 private:
  fs::path dir_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<platform::AnalyticsClient> client_;
  std::unique_ptr<ink::AnalyticsServices> services_;
};

ink::EventData LevelData(int i) { return {{"lv_cur", i}, {"lv_max", 115}, {"time_in_level", 12.5}}; }

void Report(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters["max_us"] = micros.back();
}

double Micros(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); }

void Drain(benchmark::State& state) {
  const auto start = Clock::now();
  ink::KXGameLog::Flush();
  state.counters["drain_ms"] = Micros(start, Clock::now()) / 1000.0;
}

void BM_LogEvent_WorkerPool(benchmark::State& state) {
  Rig rig("pool");
  ink::KXGameLog::LogEvent("warm_up");  // starts the workers
  ink::KXGameLog::Flush();
  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(state.max_iterations));
  int i = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    ink::KXGameLog::LogEvent("draw_fail", LevelData(i++));
    micros.push_back(Micros(start, Clock::now()));
  }
  Drain(state);
  Report(state, micros);
}
BENCHMARK(BM_LogEvent_WorkerPool)->Iterations(20000)->Repetitions(3)->Unit(benchmark::kMicrosecond);

// The same steps (trail property, then the event) on a thread of their own.
void BM_LogEvent_ThreadPerEvent(benchmark::State& state) {
  Rig rig("thread");
  const ink::AnalyticsSink sink = rig.sink();
  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(state.max_iterations));
  std::vector<std::thread> threads;
  int i = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    ink::EventData data = LevelData(i++);
    threads.emplace_back([sink, data = std::move(data)] {
      sink.SetUserProperty("last_event", "draw_fail|draw_fail");
      std::vector<platform::EventParameter> parameters;
      for (const auto& entry : data) {
        const auto& v = entry.value.storage();
        if (const auto* n = std::get_if<int32_t>(&v)) parameters.emplace_back(entry.key, *n);
        if (const auto* d = std::get_if<double>(&v)) parameters.emplace_back(entry.key, *d);
      }
      sink.LogEvent("draw_fail", parameters);
    });
    micros.push_back(Micros(start, Clock::now()));
    if (threads.size() == 256) {  // keep the number of live threads bounded, off the clock
      state.PauseTiming();
      for (auto& t : threads) t.join();
      threads.clear();
      state.ResumeTiming();
    }
  }
  for (auto& t : threads) t.join();
  Report(state, micros);
}
BENCHMARK(BM_LogEvent_ThreadPerEvent)->Iterations(4000)->Repetitions(3)->Unit(benchmark::kMicrosecond);

// Frames of a headless engine that each log ten events: on the stand-in as
// it is (Arg 0) and on a client that takes 1 ms per event (Arg 1), 300 ms
// of client work over the 30 frames. frame_p50_us/frame_max_us are whole
// frames including the ten calls; they must not follow the client.
void BM_FrameWithTenEvents(benchmark::State& state) {
  const bool slow = state.range(0) != 0;
  Rig rig(slow ? "slow" : "fast", slow ? platform::RealClock([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0.0;
  })
                                       : platform::RealClock());
  ink::KXGameLog::LogEvent("warm_up");
  ink::KXGameLog::Flush();
  std::vector<double> micros;
  std::vector<double> frames;
  int i = 0;
  for (auto _ : state) {
    const auto frameStart = Clock::now();
    for (int k = 0; k < 10; ++k) {
      const auto start = Clock::now();
      ink::KXGameLog::LogEvent("draw_fail", LevelData(i++));
      micros.push_back(Micros(start, Clock::now()));
    }
    rig.engine().frame();
    frames.push_back(Micros(frameStart, Clock::now()));
  }
  Drain(state);
  Report(state, micros);
  std::sort(frames.begin(), frames.end());
  state.counters["frame_p50_us"] = frames[frames.size() / 2];
  state.counters["frame_max_us"] = frames.back();
}
BENCHMARK(BM_FrameWithTenEvents)->Arg(0)->Arg(1)->Iterations(30)->Repetitions(3)->Unit(benchmark::kMicrosecond);

}  // namespace
