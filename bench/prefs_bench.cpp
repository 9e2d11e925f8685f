// PrefStore: the cost a frame pays for one setInt + save() on a store of
// about 100 keys, on the real file system. The syncs that follow run on the
// store's background thread; `caller_syncs` counts any made on the calling
// thread (it must stay 0). p50_us/p99_us/max_us are per-call latencies.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/prefs/pref_store.h"

namespace {

using engine::PrefFileSystem;

// The real file system, counting syncs by thread.
class WatchedFileSystem final : public PrefFileSystem {
 public:
  // The calling thread is fixed here, so the object must be given the id of the thread that will
  // run save().
  explicit WatchedFileSystem(std::thread::id caller) : caller_(caller) {}

  int open(const std::filesystem::path& path, Mode mode, int& fd) override { return real_->open(path, mode, fd); }
  int close(int fd) override { return real_->close(fd); }
  int size(int fd, uint64_t& bytes) override { return real_->size(fd, bytes); }
  int read(int fd, uint64_t offset, size_t count, std::string& out) override {
    return real_->read(fd, offset, count, out);
  }
  int write(int fd, uint64_t offset, std::string_view data) override { return real_->write(fd, offset, data); }
  int truncate(int fd, uint64_t bytes) override { return real_->truncate(fd, bytes); }
  // Picks the counter by comparing the current thread with the stored one. The count goes up
  // before the real call, so a sync that fails is counted too.
  int sync(int fd) override {
    (std::this_thread::get_id() == caller_ ? callerSyncs : backgroundSyncs).fetch_add(1);
    return real_->sync(fd);
  }
  int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return real_->rename(from, to);
  }
  int remove(const std::filesystem::path& path) override { return real_->remove(path); }
  int makeDirectories(const std::filesystem::path& path) override { return real_->makeDirectories(path); }

  // Atomic because the store's background thread can add to its counter while the benchmark thread
  // reads.
  std::atomic<int64_t> callerSyncs{0};
  std::atomic<int64_t> backgroundSyncs{0};

 private:
  const std::shared_ptr<PrefFileSystem> real_ = engine::makePosixPrefFileSystem();
  const std::thread::id caller_;
};

void BM_PrefsSetIntAndSave(benchmark::State& state) {
  namespace fs = std::filesystem;
  // The process id keeps runs in parallel apart, and emptying the directory lets each repetition
  // start from a new store.
  const fs::path dir = fs::temp_directory_path() / ("ink_prefs_bench_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  auto watched = std::make_shared<WatchedFileSystem>(std::this_thread::get_id());
  std::vector<std::string> keys;
  for (int i = 0; i < 100; ++i) keys.push_back("setting." + std::to_string(i));
  std::vector<double> micros;
  // Reserved up front so that storing a sample does not reallocate inside the loop. Once the
  // capacity is used up, further samples are dropped, and the percentiles then describe only the
  // earlier calls.
  micros.reserve(1 << 20);
  {
    // The store lives in this inner block so that it is destroyed before its directory is removed
    // at the end.
    engine::PrefStore prefs(dir, {.fileSystem = watched, .compactMinBytes = 64 * 1024, .compactFactor = 4});
    for (int i = 0; i < 100; ++i) {
      // Gives 34 ints, 33 floats and 33 strings.
      if (i % 3 == 0) {
        prefs.setInt(keys[static_cast<size_t>(i)], i);
      } else if (i % 3 == 1) {
        prefs.setFloat(keys[static_cast<size_t>(i)], static_cast<float>(i) * 0.5f);
      } else {
        prefs.setString(keys[static_cast<size_t>(i)], "value " + std::to_string(i));
      }
    }
    prefs.save();
    // Gets the set-up writes out of the way before timing starts. The sync counters are not reset
    // here, so both totals include the set-up.
    prefs.flush();

    int32_t n = 0;
    for (auto _ : state) {
      auto start = std::chrono::steady_clock::now();
      // Walks through the keys in turn, so the first pass also puts ints on keys that were set up
      // as floats or strings: n = 1 lands on "setting.1", which held 0.5.
      prefs.setInt(keys[static_cast<size_t>(n % 100)], n);
      if (!prefs.save()) {
        state.SkipWithError(prefs.lastError().c_str());
        // SkipWithError only marks the run as failed; the loop has to be left by hand.
        break;
      }
      auto end = std::chrono::steady_clock::now();
      if (micros.size() < micros.capacity()) micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
      ++n;
    }
    // Read before the final flush, so nothing that flush does on this thread is counted.
    state.counters["caller_syncs"] = static_cast<double>(watched->callerSyncs.load());
    prefs.flush();
    // Read after the flush, so that syncs still pending from the loop are included.
    state.counters["bg_syncs"] = static_cast<double>(watched->backgroundSyncs.load());
  }
  if (!micros.empty()) {
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    // The index stays in range for any non-empty list: 1000 samples give index 990, a single
    // sample gives 0.
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_PrefsSetIntAndSave)->Repetitions(5)->DisplayAggregatesOnly(true);

}  // namespace
