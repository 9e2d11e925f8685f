#pragma once
// A headless engine with the ad network sandbox: sandbox settings as the
// World's platform settings (set them before the first client call), small
// screen, frames that wait for the sandbox's worker thread so that what it
// delivered is there before the next frame, the events file, and a
// thread-safe log of client callbacks.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "platform/ad_sandbox.h"
#include "platform/sandbox.h"
#include "tests/platform/platform_test_support.h"
#include "tests/support/engine_fixture.h"

namespace platform::test {

// Client callbacks as they come, from any thread.
class CallLog {
 public:
  void put(std::string what) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(what));
    threads_.push_back(std::this_thread::get_id());
  }
  std::function<void()> recorder(std::string what) {
    return [this, what] { put(what); };
  }
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  size_t count(const std::string& what) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& c : calls_) n += c == what ? 1 : 0;
    return n;
  }
  // Whether every call came on `thread`.
  bool allOn(std::thread::id thread) const {
    std::lock_guard lock(mutex_);
    for (auto t : threads_) {
      if (t != thread) return false;
    }
    return true;
  }
  bool noneOn(std::thread::id thread) const {
    std::lock_guard lock(mutex_);
    for (auto t : threads_) {
      if (t == thread) return false;
    }
    return true;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
    threads_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::vector<std::thread::id> threads_;
};

class AdSandboxFixture : public ::test::EngineFixture {
 protected:
  static constexpr double kAdStep = 0.02;

  AdSandboxFixture() { rebootSmall(); }
  ~AdSandboxFixture() override { world().setService<PlatformSettings>(nullptr); }

  engine::EngineOptions smallOptions() const {
    engine::EngineOptions o = defaultOptions();
    o.fixedDt = kAdStep;
    o.screenWidth = 180;
    o.screenHeight = 320;
    return o;
  }
  void rebootSmall(engine::EngineOptions options) {
    boot(std::move(options));
    world().setService<PlatformSettings>(&settings_);
  }
  void rebootSmall() { rebootSmall(smallOptions()); }

  // The "ads" section (the JSON object of it); before the first client call.
  void setAds(const std::string& adsJson) {
    settings_.sandbox = Sandbox::parse("{\"ads\": " + adsJson + "}", "sandbox");
  }
  AdSandbox& sandbox() { return *AdSandbox::Current(); }

  // Frames that let the worker deliver before the next one.
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      engine().frame();
      if (AdSandbox* s = AdSandbox::Find()) s->waitUntilIdle();
    }
  }
  void run(double seconds) {
    const double end = world().clock().now() + seconds - 1e-9;
    while (world().clock().now() < end) step();
  }
  bool runUntil(const std::function<bool()>& done, double maxSeconds = 30) {
    const double end = world().clock().now() + maxSeconds;
    while (!done()) {
      if (world().clock().now() > end) return false;
      step();
    }
    return true;
  }

  std::vector<nlohmann::json> events() { return readLines(dataDir() / "ads" / "events.jsonl"); }
  std::vector<nlohmann::json> events(const std::string& name) {
    std::vector<nlohmann::json> out;
    for (auto& e : events()) {
      if (e.value("event", "") == name) out.push_back(e);
    }
    return out;
  }

  PlatformSettings settings_;
  const std::thread::id mainThread_ = std::this_thread::get_id();
};

}  // namespace platform::test
