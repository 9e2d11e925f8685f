/*
 * Checks how typed records turn into analytics events and user properties, and when they are held
 * back. A record lists its members through Fields, and an EnumName overload gives the text for
 * each enumeration; the tracker walks that list to build the event. Calls go through the static
 * Tracker functions to the one live TrackerController, which has to be placed in the scene and get
 * its dependency answer before ordinary events and user properties pass. ML events need the
 * controller but not that answer. The tests read the results back from the analytics client.
 */
#include "analytics/tracker.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "platform/analytics_client.h"
#include "tests/analytics/bridge_fixture.h"

namespace ink {
namespace {

// Records shaped as the event catalogue's: enumerations sent by their
// values' names, "NONE" left out.
namespace records {

enum class EVENT_NAME { ad_status };
enum class ACTION_NAME { NONE, _ads_reward, _force_ads, _ };
enum class STATUS_RESULT { NONE, _fail, _succeed };
enum class STATUS_INTERNET { NONE, _yes, _no };
enum class USER_PROPERTIES_TYPE { unlock_level, hard_currency_current };
enum class ML_EVENT_TYPE { feature_selected_lost_coin_01 };

// These overloads are declared after tracker.h is included, so templates there can find them only
// by argument-dependent lookup. They must stay in the same namespace as the enumerations.
std::string_view EnumName(EVENT_NAME) { return "ad_status"; }
// The enumerator's value is the index, so the list must keep the enumeration's order and length:
// _force_ads is 2 and picks the third name. The next two overloads work the same way.
std::string_view EnumName(ACTION_NAME v) {
  constexpr std::string_view names[] = {"NONE", "_ads_reward", "_force_ads", "_"};
  return names[static_cast<int>(v)];
}
std::string_view EnumName(STATUS_RESULT v) {
  constexpr std::string_view names[] = {"NONE", "_fail", "_succeed"};
  return names[static_cast<int>(v)];
}
std::string_view EnumName(STATUS_INTERNET v) {
  constexpr std::string_view names[] = {"NONE", "_yes", "_no"};
  return names[static_cast<int>(v)];
}
std::string_view EnumName(USER_PROPERTIES_TYPE v) {
  return v == USER_PROPERTIES_TYPE::unlock_level ? "unlock_level" : "hard_currency_current";
}
std::string_view EnumName(ML_EVENT_TYPE) { return "feature_selected_lost_coin_01"; }

// A field can be unset in two ways: an enumeration at NONE or an optional without a value. An
// optional holding an empty text counts as set.
struct AdStatusRecord {
  EVENT_NAME eventName = EVENT_NAME::ad_status;
  ACTION_NAME action_name = ACTION_NAME::NONE;
  std::optional<std::string> status_Ad_position;
  STATUS_RESULT status_result = STATUS_RESULT::NONE;
  STATUS_INTERNET status_internet = STATUS_INTERNET::NONE;
  std::optional<std::string> level_playing;

  // The order of this list, not that of the members, decides the order of the event's parameters,
  // and a member missing from it would not be sent. The eventName entry supplies the event's name
  // and does not become a parameter.
  static constexpr auto Fields() {
    return std::make_tuple(Field("eventName", &AdStatusRecord::eventName),
                           Field("action_name", &AdStatusRecord::action_name),
                           Field("status_Ad_position", &AdStatusRecord::status_Ad_position),
                           Field("status_result", &AdStatusRecord::status_result),
                           Field("status_internet", &AdStatusRecord::status_internet),
                           Field("level_playing", &AdStatusRecord::level_playing));
  }
};

// Has no eventName entry, so no event can be named from it.
struct NothingSet {
  ACTION_NAME action_name = ACTION_NAME::NONE;
  std::optional<std::string> level;
  static constexpr auto Fields() {
    return std::make_tuple(Field("action_name", &NothingSet::action_name), Field("level", &NothingSet::level));
  }
};

// One property and its text: the enumerator's name becomes the key, so unlock_level with "12" sets
// "unlock_level" to "12".
struct USER_PROPERTIES {
  USER_PROPERTIES_TYPE user_properties = USER_PROPERTIES_TYPE::unlock_level;
  std::string value;
  static constexpr auto Fields() {
    return std::make_tuple(Field("user_properties", &USER_PROPERTIES::user_properties),
                           Field("value", &USER_PROPERTIES::value));
  }
};

}  // namespace records

using records::AdStatusRecord;

class TrackerTest : public test::BridgeFixture {
 protected:
  // A scene's TrackerController, started, with its dependency answer in.
  TrackerController& placeTracker() {
    auto& tracker = world().createObject("Tracker").addComponent<TrackerController>();
    runFrames(1);  // starts: asks for the dependency check
    // Either outcome ends the wait, so this also serves a test whose dependencies are unavailable.
    // The caller has to check firebaseIsReady itself.
    EXPECT_TRUE(pumpUntil([&] { return tracker.firebaseIsReady || console().contains("google rc failed"); }));
    return tracker;
  }

  std::vector<nlohmann::json> eventsNamed(const std::string& name) {
    std::vector<nlohmann::json> out;
    for (auto& e : analyticsEvents()) {
      if (e["name"] == name) out.push_back(e);
    }
    return out;
  }
};

TEST_F(TrackerTest, ARecordBecomesAnEventOfItsSetFieldsInOrder) {
  TrackerController& tracker = placeTracker();
  // An unready controller drops ordinary events, and the checks below would then fail for the
  // wrong reason.
  ASSERT_TRUE(tracker.firebaseIsReady);

  // action_name stays at NONE. Of the six fields, eventName names the event and action_name is
  // skipped, which leaves four parameters.
  AdStatusRecord status;
  status.status_Ad_position = "hint_by_ads";
  status.status_result = records::STATUS_RESULT::_succeed;
  status.status_internet = records::STATUS_INTERNET::_no;
  status.level_playing = "";
  Tracker::LogEvent(status);

  auto events = eventsNamed("ad_status");
  ASSERT_EQ(events.size(), 1u);
  const nlohmann::json expected = nlohmann::json::parse(R"([
      {"name": "status_Ad_position", "type": "text", "value": "hint_by_ads"},
      {"name": "status_result", "type": "text", "value": "_succeed"},
      {"name": "status_internet", "type": "text", "value": "_no"},
      {"name": "level_playing", "type": "text", "value": ""}])");
  EXPECT_EQ(events[0]["params"], expected) << "NONE left out, an empty text sent";

  status.status_Ad_position.reset();
  status.level_playing.reset();
  Tracker::LogEvent(status);
  events = eventsNamed("ad_status");
  // The log keeps the first event too, so the second one is at index 1.
  ASSERT_EQ(events.size(), 2u);
  // The four parameters lose the two optionals, which leaves status_result and status_internet.
  EXPECT_EQ(events[1]["params"].size(), 2u) << "absent fields are left out";
}

TEST_F(TrackerTest, ARecordWithoutAnEventNameFailsAndTrackerSwallowsIt) {
  TrackerController& tracker = placeTracker();
  // The controller may have sent events of its own while starting, so the count is compared rather
  // than expected to be zero.
  const size_t before = analyticsEvents().size();
  // The controller reports a bad record by throwing; the static Tracker catches that, so game code
  // calling it is not interrupted.
  EXPECT_THROW(tracker.LogEvent(records::NothingSet{}), std::invalid_argument);
  EXPECT_NO_THROW(Tracker::LogEvent(records::NothingSet{}));
  EXPECT_EQ(analyticsEvents().size(), before);
}

TEST_F(TrackerTest, UserPropertiesAndMlEvents) {
  placeTracker();
  Tracker::SetUserProperties(records::USER_PROPERTIES{records::USER_PROPERTIES_TYPE::unlock_level, "12"});
  // An ML event is a bare name without parameters, given as an enumerator here and as plain text
  // in the next test.
  Tracker::LogEventML(records::ML_EVENT_TYPE::feature_selected_lost_coin_01);

  platform::AnalyticsClient& analytics = *AnalyticsServices::Current()->analytics();
  EXPECT_EQ(analytics.userProperties().at("unlock_level"), "12");
  const auto ml = eventsNamed("feature_selected_lost_coin_01");
  ASSERT_EQ(ml.size(), 1u);
  EXPECT_TRUE(ml[0]["params"].empty());
  EXPECT_EQ(analytics.userId(), world().device().uniqueId()) << "set when the controller is created";
}

TEST_F(TrackerTest, UntilTheDependenciesAreAvailableOnlyMlEventsAreSent) {
  // Set before the restart, so that the services of the next run see the failed check from the
  // beginning.
  setSandbox(R"({"dependencies": {"status": "unavailable_disabled", "repairable": false}})");
  restartApp();
  TrackerController& tracker = placeTracker();
  EXPECT_FALSE(tracker.firebaseIsReady);
  EXPECT_TRUE(console().contains(engine::LogLevel::Error,
                                 "Could not resolve all Firebase dependencies: UnavailableDisabled"));

  AdStatusRecord status;
  status.status_result = records::STATUS_RESULT::_fail;
  Tracker::LogEvent(status);
  Tracker::SetUserProperties(records::USER_PROPERTIES{records::USER_PROPERTIES_TYPE::hard_currency_current, "5"});
  Tracker::LogEventML("feature_selecterd_level_fail_01");

  EXPECT_TRUE(eventsNamed("ad_status").empty());
  EXPECT_EQ(AnalyticsServices::Current()->analytics()->userProperties().count("hard_currency_current"), 0u);
  // ML events skip the readiness check that held back the other two calls.
  EXPECT_EQ(eventsNamed("feature_selecterd_level_fail_01").size(), 1u);
}

TEST_F(TrackerTest, WithoutAControllerTrackerDoesNothing) {
  EXPECT_EQ(TrackerController::Instance(), nullptr);
  Tracker::LogEventML("feature_selected_lost_coin_01");
  Tracker::LogEvent(AdStatusRecord{});
  EXPECT_TRUE(analyticsEvents().empty());
  EXPECT_EQ(world().find("TrackerController"), nullptr) << "never made on demand";
}

TEST_F(TrackerTest, ALaterControllerDestroysItsOwnObject) {
  TrackerController& first = placeTracker();
  engine::SceneObject& other = world().createObject("Other");
  other.addComponent<TrackerController>();
  // The handle turns null when the object is destroyed, while the reference would dangle. After
  // the frame only the handle may be used.
  engine::Handle<engine::SceneObject> otherHandle = &other;
  runFrames(1);
  EXPECT_FALSE(otherHandle);
  EXPECT_EQ(TrackerController::Instance(), &first);
}

}  // namespace
}  // namespace ink
