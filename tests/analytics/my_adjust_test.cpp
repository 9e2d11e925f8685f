// MyAdjust's attribution callback: the campaign data it sends straight to
// the analytics service and the user properties it sets.

#include "analytics/my_adjust.h"

#include <gtest/gtest.h>

#include "analytics/game_player_prefs.h"
#include "analytics/kx_game_log.h"
#include "analytics/ua_constants.h"
#include "platform/attribution_client.h"
#include "tests/analytics/bridge_fixture.h"

namespace ink {
namespace {

// Hands MyAdjust::AttributionChangedCallback an attribution directly, with no attribution client
// involved, and reads back what reached the analytics service. The fixture supplies the service;
// SetUp seeds the reporter's preferences before a test body runs. After the callback the tests
// call KXGameLog::Flush and then compare the recorded events, the user properties and, in the
// first test, the saved user record.
class MyAdjustTest : public test::BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    // The reporter's part stays local: the id is known and the record counts as sent.
    GamePlayerPrefs::SetString(UAConstants::UA_ADVERTISING_ID, "gaid-7");
    GamePlayerPrefs::SetInt(UAConstants::UA_SENT_TO_SERVER, 1);
  }

  // Asks the current services anew on every call and returns a copy, so a map taken earlier does
  // not follow later changes.
  std::map<std::string, std::string> userProperties() {
    return AnalyticsServices::Current()->analytics()->userProperties();
  }
  // Builds the recorded parameter form: {"source", "Organic"} becomes {"name": "source", "type":
  // "text", "value": "Organic"}. The result is a JSON array, so comparing with it also fixes the
  // order of the parameters.
  static nlohmann::json Params(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& [name, value] : pairs) out.push_back({{"name", name}, {"type", "text"}, {"value", value}});
    return out;
  }
};

TEST_F(MyAdjustTest, AttributionBecomesCampaignDataAndUserProperties) {
  platform::Attribution a;
  a.trackerName = "Organic::tracker";
  a.network = "Unity Ads";
  a.campaign = "spring_sale";
  a.adgroup = "group_b";
  a.creative = "video_3";
  MyAdjust::AttributionChangedCallback(a);
  KXGameLog::Flush();

  // The event renames the fields: the tracker name goes out as medium, the network as source, the
  // ad group as group_id and the creative as creative_name.
  const nlohmann::json expected = Params({{"medium", "Organic::tracker"},
                                          {"source", "Unity Ads"},
                                          {"campaign", "spring_sale"},
                                          {"group_id", "group_b"},
                                          {"creative_name", "video_3"}});
  std::vector<std::string> names;
  for (const auto& e : analyticsEvents()) {
    names.push_back(e["name"]);
    EXPECT_EQ(e["params"], expected) << e["name"];
  }
  // Comparing the whole list catches an extra event or a changed order as well as a missing one.
  EXPECT_EQ(names, (std::vector<std::string>{"campaign_details", "app_open"})) << "straight to the service, no trail";

  const auto properties = userProperties();
  EXPECT_EQ(properties.at("network"), "Unity Ads");
  EXPECT_EQ(properties.at("campaign"), "spring_sale");
  EXPECT_EQ(properties.at("adgroup"), "group_b");
  EXPECT_EQ(properties.at("creative"), "video_3");
  EXPECT_EQ(properties.count("last_event"), 0u);
  // The search text has no space after the colon, so the record must be stored as compact JSON for
  // this to match.
  EXPECT_NE(GamePlayerPrefs::GetString(UAConstants::UA_SAVED_GAME_USER, "").find("\"campaign\":\"spring_sale\""),
            std::string::npos)
      << "and the reporter records it";
}

TEST_F(MyAdjustTest, AbsentValuesAreEmptyTextsAndNoAttributionSendsNothing) {
  platform::Attribution a;
  a.network = "Organic";
  MyAdjust::AttributionChangedCallback(a);
  KXGameLog::Flush();
  const auto events = analyticsEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["params"], Params({{"medium", ""}, {"source", "Organic"}, {"campaign", ""}, {"group_id", ""},
                                         {"creative_name", ""}}));
  const auto properties = userProperties();
  // at() throws for a missing key, so these lines show that an absent value is set as an empty
  // property, not skipped.
  EXPECT_EQ(properties.at("campaign"), "");
  EXPECT_EQ(properties.at("creative"), "");

  MyAdjust::AttributionChangedCallback(std::nullopt);
  KXGameLog::Flush();
  // The two events of the first call are still in the record, so an unchanged count of 2 means the
  // empty attribution added none.
  EXPECT_EQ(analyticsEvents().size(), 2u);
}

}  // namespace
}  // namespace ink
