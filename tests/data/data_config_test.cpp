// The data service's addresses: the setting, the loopback rule and the
// environment overrides.
#include <gtest/gtest.h>

#include <cstdlib>

#include "data/data_service_config.h"
#include "tests/support/world_fixture.h"

namespace ink {
namespace {

// The rule is tested on the text of the address alone, so no world or network is needed.
TEST(DataServiceConfig, HttpsAnywhereButPlainHttpOnlyOnTheLoopbackHost) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://api.inktrail.dev", true},
      {"https://api.inktrail.dev:8443/base", true},
      {"HTTPS://API.INKTRAIL.DEV", true},
      {"http://127.0.0.1:3000", true},
      {"http://127.0.0.1", true},
      {"http://127.4.5.6:80/x", true},
      {"http://localhost:3000/ip/country", true},
      {"http://LOCALHOST", true},
      {"http://[::1]:3000", true},
      {"http://api.inktrail.dev", false},
      {"http://10.0.0.1:3000", false},
      {"http://localhost.example.com", false},
      {"http://127.0.0.1.example.com", false},
      {"http://127.0.0.1:80@example.com", false},
      {"https://user@example.com", false},
      {"http://127.0.0.1:port", false},
      {"http://128.0.0.1", false},
      {"http://127.0.0.256", false},
      {"http://[::2]", false},
      {"ftp://127.0.0.1", false},
      {"127.0.0.1:3000", false},
      {"https://", false},
      {"http://127.0.0.1/a b", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(DataServiceConfig::IsAllowedUrl(c.url), c.allowed) << c.url;
}

class DataServiceSetting : public test::WorldFixture {
 protected:
  // Environment variables belong to the whole process, so a value left set would reach the tests
  // that run afterwards.
  ~DataServiceSetting() override {
    unsetenv(DataServiceConfig::API_BASE_URL_ENV);
    unsetenv(DataServiceConfig::COUNTRY_URL_ENV);
  }
};

TEST_F(DataServiceSetting, ReadsTheResourceAndRefusesPlainAddressesElsewhere) {
  // The variables may be set outside the test, and they would then hide the values of the
  // resource.
  unsetenv(DataServiceConfig::API_BASE_URL_ENV);
  unsetenv(DataServiceConfig::COUNTRY_URL_ENV);
  addResource("BuildConfig/DataServiceConfig.json",
              R"({"ApiEndpoint":"https://api.inktrail.dev/","AssetsEndpoint":"http://assets.inktrail.dev",
                  "CountryUrl":"http://127.0.0.1:3000/ip/country"})");
  // Each address is judged by itself: the refused assets address is emptied while the other two
  // are kept.
  DataServiceConfig config = DataServiceConfig::Load(world());
  EXPECT_EQ(config.apiEndpoint, "https://api.inktrail.dev") << "no trailing slash";
  EXPECT_EQ(config.assetsEndpoint, "") << "plain http off the loopback host is refused";
  EXPECT_TRUE(console().contains(engine::LogLevel::Warning, "refused: http://assets.inktrail.dev"));
  EXPECT_EQ(config.countryUrl, "http://127.0.0.1:3000/ip/country");
}

// Loading without the resource still returns a config, and the console warning names the resource
// that was not found.
TEST_F(DataServiceSetting, AMissingSettingLeavesEveryAddressEmpty) {
  DataServiceConfig config = DataServiceConfig::Load(world());
  EXPECT_TRUE(config.apiEndpoint.empty());
  EXPECT_TRUE(config.countryUrl.empty());
  EXPECT_TRUE(console().contains(engine::LogLevel::Warning, "BuildConfig/DataServiceConfig"));
}

TEST_F(DataServiceSetting, TheEnvironmentOverridesInDevelopmentBuildsWithinTheSameRule) {
  // The permission depends on the build, so the test is skipped where overrides are off instead of
  // failing there.
  if (!DataServiceConfig::EnvironmentOverridesAllowed()) GTEST_SKIP() << "a release build ignores the overrides";
  addResource("BuildConfig/DataServiceConfig.json", R"({"ApiEndpoint":"https://api.inktrail.dev","CountryUrl":""})");
  // The last argument replaces a value that is already set. The trailing slash checks that an
  // override is trimmed like the resource's address.
  setenv(DataServiceConfig::API_BASE_URL_ENV, "http://127.0.0.1:4567/", 1);
  setenv(DataServiceConfig::COUNTRY_URL_ENV, "http://127.0.0.1:4567/ip/country", 1);
  DataServiceConfig config = DataServiceConfig::Load(world());
  EXPECT_EQ(config.apiEndpoint, "http://127.0.0.1:4567");
  // The resource leaves this address empty, so an override can supply a missing value as well as
  // replace one.
  EXPECT_EQ(config.countryUrl, "http://127.0.0.1:4567/ip/country");

  setenv(DataServiceConfig::API_BASE_URL_ENV, "http://elsewhere.example.com", 1);
  // A refused override leaves the address empty. It does not fall back to the https address in the
  // resource, although that one would be allowed.
  EXPECT_EQ(DataServiceConfig::Load(world()).apiEndpoint, "") << "an override follows the rule too";
}

}  // namespace
}  // namespace ink
