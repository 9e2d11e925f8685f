#pragma once
// A whole headless engine with the analytics components registered and the
// platform settings (sandbox, remote-config source) as the World's service,
// the way the game's start-up sets them. The service clients are made on
// demand from those settings, so set them before the first remote read.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "analytics/analytics_components.h"
#include "analytics/analytics_services.h"
#include "analytics/my_firebase.h"
#include "engine/core/world.h"
#include "platform/remote_config_client.h"
#include "platform/sandbox.h"
#include "tests/platform/platform_test_support.h"
#include "tests/support/engine_fixture.h"

namespace ink::test {

class BridgeFixture : public ::test::EngineFixture {
 protected:
  void SetUp() override {
    MyFirebase::firebaseInitialized = false;
    install();
  }
  void TearDown() override { world().setService<platform::PlatformSettings>(nullptr); }

  // A new engine on the same data folder: the next start of the app.
  void restartApp() {
    boot(defaultOptions());
    install();
  }

  void setSandbox(const std::string& json) { settings_.sandbox = platform::Sandbox::parse(json); }
  // The remote configuration the server answers from now on.
  void serveRemoteConfig(const std::string& json) {
    const auto file = server_.path() / "remote_config.json";
    ::test::writeFile(file, json);
    settings_.remoteConfigSource = file.string();
  }

  void noRemoteConfigSource() { settings_.remoteConfigSource.clear(); }

  platform::RemoteConfigClient& remoteConfig() {
    AnalyticsServices* services = AnalyticsServices::Current();
    EXPECT_TRUE(services && services->remoteConfig());
    return *services->remoteConfig();
  }

  // Fetches and activates at once (a value that reached the device earlier).
  void fetchAndActivate() {
    platform::test::Mailbox<platform::FetchResult> fetched;
    remoteConfig().fetch(0, [&](const platform::FetchResult& r) { fetched.put(r); });
    ASSERT_TRUE(fetched.wait()->success) << fetched.wait()->message;
    ASSERT_TRUE(remoteConfig().activate());
  }

  // Runs frames until `done` holds; before each frame it gives the clients'
  // threads time to hand their answers to the main thread.
  bool pumpUntil(const std::function<bool()>& done, int maxFrames = 120) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
      while (world().mainThreadQueue()->empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      runFrames(1);
    }
    return done();
  }

  std::vector<std::string> linesOf(engine::LogLevel level) {
    std::vector<std::string> out;
    for (const auto& line : console().lines()) {
      if (line.level == level) out.push_back(line.text);
    }
    return out;
  }

  std::vector<nlohmann::json> analyticsEvents() { return platform::test::readLines(dataDir() / "analytics" / "events.jsonl"); }

 private:
  void install() {
    RegisterAnalyticsComponents(world().registry());
    world().setService<platform::PlatformSettings>(&settings_);
  }

  ::test::TempDir server_{"ink-remote-config"};
  platform::PlatformSettings settings_;
};

}  // namespace ink::test
