// The AdSandbox scene: a row per network and kind, driven by hand.
#include <gtest/gtest.h>

#include "ads/ad_sandbox_console.h"
#include "tests/ads/ads_fixture.h"

namespace ink::test {
namespace {

class AdSandboxConsoleTest : public AdsFixture {};

TEST_F(AdSandboxConsoleTest, ShowsEachKindOfEachNetworkByHandWithThePackagedUnits) {
  setAds(R"({"admob": {"load_latency_seconds": 0.1, "video_seconds": 0.5, "close_button_seconds": 0.1},
             "unity": {"load_latency_seconds": 0.1, "video_seconds": 0.5, "close_button_seconds": 0.1}})");
  loadScene("AdSandbox");
  step();  // its start()
  auto* console = world().findObjectOfType<AdSandboxConsole>();
  ASSERT_NE(console, nullptr);
  ASSERT_EQ(console->rows().size(), 13u);
  for (const auto& row : console->rows()) EXPECT_FALSE(row.unit.adID.empty()) << row.label;
  run(0.3);
  // Admob's banner loaded and showed itself; the Unity rewarded row, by hand.
  EXPECT_EQ(sandbox().visibleBanners().size(), 1u);
  size_t unityRewarded = 0;
  while (console->rows()[unityRewarded].network != MyAdType::ADTYPE_UNITY ||
         console->rows()[unityRewarded].kind != AdSandboxConsole::Kind::Rewarded) {
    ++unityRewarded;
  }
  console->Show(unityRewarded);
  ASSERT_TRUE(runUntil([&] { return console->log().back().find("rewarded true") != std::string::npos; }, 3));
  console->SetReachable(false);
  EXPECT_FALSE(world().device().online());
  console->ShowCoreInterstitial();
  ASSERT_TRUE(runUntil([&] { return console->log().back() == "core interstitial: finished true"; }, 3));
}

}  // namespace
}  // namespace ink::test
