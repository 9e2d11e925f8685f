/*
 * Reads the packaged build configuration through BuildConfigs and checks what callers get from it,
 * from the full asset down to no World at all. The first tests run on a booted engine with the
 * real resources, while the asset tests write their own JSON into a bare World. In each setting
 * the answer is either a filled object or null, and BuildConstants turns a null into empty text. A
 * refused asset must leave a warning that names the asset but does not quote its values.
 */
#include "analytics/build_configs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/engine_fixture.h"
#include "tests/support/world_fixture.h"
#include "utils/constants.h"

using ink::BuildConfigs;
using ink::BuildConstants;

namespace {

class BuildConfigsTest : public test::EngineFixture {};

TEST_F(BuildConfigsTest, LoadsThePackagedAssetOnceWithoutLoggingTheSecret) {
  ink::ScopedTestMode testMode(true);
  // Emptied before the read so that the scan at the end covers what loading the asset logs.
  console().clear();
  auto config = BuildConfigs::NullableInstance();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->IronSrcKey, "sandbox-ironsrc-app-key");
  EXPECT_EQ(config->AppLovinKey, "sandbox-applovin-sdk-key");
  EXPECT_EQ(config->UnityIOSId, "sandbox-unity-ios-game-id");
  EXPECT_EQ(config->UnityAndroidId, "sandbox-unity-android-game-id");
  EXPECT_EQ(config->OneSignalKey, "sandbox-onesignal-app-id");
  EXPECT_EQ(config->AdjustKey, "sandbox-adjust-app-token");
  EXPECT_EQ(config->AdjustSecrets, (std::array<int64_t, 5>{1, 100000001, 200000002, 300000003, 400000004}));
  EXPECT_EQ(BuildConstants::UNITY_GAME_ID_IOS(), "sandbox-unity-ios-game-id");
  EXPECT_EQ(BuildConstants::UNITY_GAME_ID_ANDROID(), "sandbox-unity-android-game-id");
  // Compares pointers, so a second object with equal fields would fail here.
  EXPECT_EQ(BuildConfigs::NullableInstance(), config);  // kept, not reloaded
  for (const auto& line : console().lines()) {
    // The second secret is the one searched for, since the first is just 1 and would turn up in
    // ordinary log text.
    EXPECT_EQ(line.text.find("100000001"), std::string::npos) << line.text;
  }
}

TEST_F(BuildConfigsTest, NoneWithAnEmptyResourcesFolder) {
  test::TempDir empty("ink-no-resources");
  auto options = defaultOptions();
  options.resourcesDir = empty.path();
  // Booting again replaces the engine, so a configuration kept from the earlier run must not be
  // answered here.
  boot(options);
  EXPECT_EQ(BuildConfigs::NullableInstance(), nullptr);
  EXPECT_EQ(BuildConstants::UNITY_GAME_ID_IOS(), "");
  EXPECT_EQ(BuildConstants::UNITY_GAME_ID_ANDROID(), "");
  // The next run with the packaged resources has its configuration again.
  boot(defaultOptions());
  ASSERT_NE(BuildConfigs::NullableInstance(), nullptr);
  EXPECT_EQ(BuildConfigs::NullableInstance()->AdjustKey, "sandbox-adjust-app-token");
}

TEST(BuildConfigsNoWorld, IsNone) { EXPECT_EQ(BuildConfigs::NullableInstance(), nullptr); }

// Assets of other shapes, each in a World of its own.
class BuildConfigsAssetTest : public test::WorldFixture {};

TEST_F(BuildConfigsAssetTest, LeftOutFieldsKeepTheirDefaults) {
  // One field is null and the others are left out; both ways must end in the default, which is
  // empty text or five zeros.
  addResource("BuildConfig/BuildConfigs.json", R"({"AdjustKey": "token", "UnityAndroidId": null})");
  auto config = BuildConfigs::NullableInstance();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->AdjustKey, "token");
  EXPECT_EQ(config->IronSrcKey, "");
  EXPECT_EQ(config->UnityAndroidId, "");
  EXPECT_EQ(config->AdjustSecrets, (std::array<int64_t, 5>{}));
}

TEST_F(BuildConfigsAssetTest, KeepsSecretsBeyondThirtyTwoBits) {
  // 4294967296 is 2^32 and would become 0 in 32 bits. 9007199254740993 is 2^53 + 1, which a double
  // cannot hold, so a detour through double would give ...992.
  addResource("BuildConfig/BuildConfigs.json",
              R"({"AdjustSecrets": [3, 4294967296, 9007199254740993, -5, 9223372036854775807]})");
  auto config = BuildConfigs::NullableInstance();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->AdjustSecrets,
            (std::array<int64_t, 5>{3, 4294967296, 9007199254740993, -5, 9223372036854775807}));
}

TEST_F(BuildConfigsAssetTest, WrongShapesAreRefusedWithoutQuotingTheSecret) {
  // Each text carries 987654321, so one search finds a leak in any of them. The shapes are four
  // numbers, six numbers, a fraction, a text, a number above the int64 range, a bare number for
  // the list, a number for a text field, and a list as the root.
  const std::vector<std::string> assets = {
      R"({"AdjustSecrets": [987654321, 2, 3, 4]})",
      R"({"AdjustSecrets": [987654321, 2, 3, 4, 5, 6]})",
      R"({"AdjustSecrets": [987654321, 2.5, 3, 4, 5]})",
      R"({"AdjustSecrets": [987654321, "2", 3, 4, 5]})",
      R"({"AdjustSecrets": [987654321, 18446744073709551615, 3, 4, 5]})",
      R"({"AdjustSecrets": 987654321})",
      R"({"AdjustKey": 987654321})",
      R"([987654321])",
  };
  for (const std::string& text : assets) {
    SCOPED_TRACE(text);
    addResource("BuildConfig/BuildConfigs.json", text);
    // Restarted after the asset is written, so the answer for the previous shape cannot be reused.
    restart();
    console().clear();
    EXPECT_EQ(BuildConfigs::NullableInstance(), nullptr);
    EXPECT_TRUE(console().contains(engine::LogLevel::Warning, "BuildConfig/BuildConfigs"));
    EXPECT_EQ(console().count("987654321"), 0u);
  }
}

}  // namespace
