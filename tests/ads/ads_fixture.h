#pragma once
// Both mediation paths on a headless engine with the ad network sandbox:
// remote values as registered defaults, the ad configuration given as the
// remote value, and callbacks recorded with the thread they came on.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/ad_mediation_mgr.h"
#include "ads/adlovin/ad_lovin_controller.h"
#include "ads/admob/admob_controller.h"
#include "ads/ads_components.h"
#include "ads/iron_src_mediation.h"
#include "ads/common/ad_controller.h"
#include "ads/my_ads_manager.h"
#include "analytics/analytics_components.h"
#include "analytics/analytics_services.h"
#include "analytics/kx_game_log.h"
#include "analytics/my_firebase.h"
#include "platform/remote_config_client.h"
#include "tests/platform/ad_sandbox_support.h"

namespace ink::test {

// The answers a callback got, and whether each came on the main thread.
struct Answers {
  std::vector<bool> values;
  bool allOnMain = true;

  AdCallback callback() {
    const std::thread::id main = std::this_thread::get_id();
    return [this, main](bool v) {
      values.push_back(v);
      allOnMain = allOnMain && std::this_thread::get_id() == main;
    };
  }
  size_t count() const { return values.size(); }
};

class AdsFixture : public platform::test::AdSandboxFixture {
 protected:
  void SetUp() override {
    install();
    AdMediationMgr::SHOW_BANNER = true;
  }
  void TearDown() override {
    KXGameLog::Flush();
    AdBannerHandOff::Install({});
    AdMediationMgr::SHOW_BANNER = false;
  }
  void reboot(engine::EngineOptions options) {
    rebootSmall(std::move(options));
    install();
  }
  void reboot() { reboot(smallOptions()); }

  // Remote values the getters read (registered defaults; no fetch).
  void remote(std::map<std::string, platform::ConfigDefault> values) {
    remote_ = std::move(values);
    AnalyticsServices::Current()->remoteConfig()->setDefaults(remote_);
  }

  // {"interstitial": [...], ...} from (list, network code, weight, id).
  static std::string config(const std::vector<std::tuple<std::string, int, double, std::string>>& units) {
    nlohmann::json c = nlohmann::json::object();
    for (const auto& [list, code, weight, id] : units) {
      c[list].push_back({{"adType", code}, {"weight", weight}, {"adID", id}, {"name", id}});
    }
    return c.dump();
  }

  // Starts the in-house path ("mediation_type" 0) as the start-up sequence
  // does, with this configuration as the remote value.
  MyAdsManager& startInHouse(const std::string& adConfig) {
    auto values = remote_;
    values.insert_or_assign(MyFirebase::KEY_ADS_CONFIG, platform::ConfigDefault(adConfig));
    values.insert_or_assign(MyFirebase::MEDIATION_TYPE, platform::ConfigDefault(0));
    remote(values);
    AdMediationMgr::InitAds();
    AdMediationMgr::LoadConfigs();
    return *MyAdsManager::getInstance();
  }

  // Starts the IronSrc path ("mediation_type" 1, the fall-back, unless
  // remote() said otherwise) as the start-up sequence does.
  IronSrcMediation& startIronSrc() {
    AdMediationMgr::InitAds();
    AdMediationMgr::LoadConfigs();
    return *IronSrcMediation::getInstance();
  }

 private:
  void install() {
    RegisterAnalyticsComponents(world().registry());
    RegisterAdsComponents(world().registry());
  }
  std::map<std::string, platform::ConfigDefault> remote_;
};

}  // namespace ink::test
