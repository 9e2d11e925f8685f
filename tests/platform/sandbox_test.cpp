/*
 * Follows a JSON sandbox from text to typed settings: Sandbox::parse or loadFile builds the
 * Sandbox, section() gives access to one top-level object, and a fromSection call turns that into
 * a settings struct. Malformed text and values of the wrong type throw SandboxError, while names
 * that no client knows only cause console warnings. validateSandbox reports a bad value as a
 * returned string instead, empty when there is none. The PlatformOptionsTest fixture takes the
 * same path through command line options, where a bad file ends the parse with an error message.
 */
#include "platform/sandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/command_line.h"
#include "engine/base/console.h"
#include "platform/analytics_client.h"
#include "platform/remote_config_client.h"
#include "tests/support/world_fixture.h"

namespace platform {
namespace {

// Gives the text of the SandboxError that the action throws. Other exception types are not caught
// here and reach gtest, which fails the test. An action that throws nothing yields "(no error)",
// which matches no expected text and so shows up plainly in the failure output.
std::string errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const SandboxError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(SandboxTest, WithoutAFileEveryGetterAnswersItsDefault) {
  const Sandbox sandbox;
  EXPECT_FALSE(sandbox.hasSection("remote_config"));
  // Asking for an absent section is no error: the result is still usable, and its getters hand
  // back the fallback passed to them. The fallbacks 1.5, 7 and "x" are not the zero or empty
  // values of their types, so a getter that ignored its argument would be caught.
  const SandboxSection section = sandbox.section("remote_config");
  EXPECT_FALSE(section.has("fetch_hang"));
  EXPECT_EQ(section.getBool("fetch_hang", false), false);
  EXPECT_EQ(section.getDouble("fetch_delay_seconds", 1.5), 1.5);
  EXPECT_EQ(section.getInt("throttle_max_fetches", 7), 7);
  EXPECT_EQ(section.getString("fetch_error", "x"), "x");
  // The same absent section must give a client without any simulated trouble, so the struct's own
  // defaults matter here, not the fallbacks used above.
  const RemoteConfigSettings healthy = RemoteConfigSettings::fromSection(section);
  EXPECT_FALSE(healthy.fetchHang);
  EXPECT_TRUE(healthy.fetchError.empty());
  EXPECT_EQ(healthy.fetchDelaySeconds, 0);
  EXPECT_EQ(healthy.throttleMaxFetches, 0);
  // Collection is on by default; only an explicit false in the file turns it off, as the next test
  // shows.
  EXPECT_TRUE(AnalyticsSettings::fromSection(sandbox.section("analytics")).collectionEnabled);
  EXPECT_EQ(validateSandbox(sandbox), "");
}

TEST(SandboxTest, SectionsAndTypedGettersReadTheFile) {
  // The numbers are written in the form their getter does not ask for: the integer 2 is read as a
  // double, and 5.0 as the whole number 5. A fraction that is not zero is refused, see the 2.5
  // case in the next test.
  const Sandbox sandbox = Sandbox::parse(R"({
      "remote_config": {"fetch_delay_seconds": 2, "fetch_hang": true, "throttle_max_fetches": 5.0,
                        "fetch_error": "down"},
      "analytics": {"collection_enabled": false}})",
                                         "sb.json");
  EXPECT_EQ(sandbox.origin(), "sb.json");
  const RemoteConfigSettings rc = RemoteConfigSettings::fromSection(sandbox.section("remote_config"));
  EXPECT_EQ(rc.fetchDelaySeconds, 2.0);
  EXPECT_TRUE(rc.fetchHang);
  EXPECT_EQ(rc.throttleMaxFetches, 5);
  EXPECT_EQ(rc.fetchError, "down");
  EXPECT_FALSE(AnalyticsSettings::fromSection(sandbox.section("analytics")).collectionEnabled);
  // json() gives the raw object behind the typed getters, without their fallbacks or type checks.
  EXPECT_EQ(sandbox.section("analytics").json()["collection_enabled"], false);
}

TEST(SandboxTest, BadFilesAndValuesGiveAClearError) {
  ::test::TempDir dir("ink-sandbox");
  // This path is never created, so loadFile has nothing to read. The lambda captures it by
  // reference, which works because the cases run before this function returns.
  const auto missing = dir.path() / "missing.json";
  struct Case {
    std::string what;
    std::function<void()> action;
    std::string error;
  };
  // Two stages are covered. Broken JSON, a top level that is no object and a section that is no
  // object fail inside parse; a wrongly typed setting passes parse and fails only when a getter or
  // fromSection reads it. The last case relies on the depth limit of 64: two objects and 60 arrays
  // make 62 levels, so the text parses and getBool gets to describe the value. The 1e400 cases
  // exceed the range of a double, which ends near 1.8e308.
  const std::vector<Case> cases = {
      {"missing file", [&] { Sandbox::loadFile(missing); },
       "sandbox file " + missing.string() + " cannot be read"},
      {"not JSON", [] { Sandbox::parse("{\"analytics\": ", "sb.json"); }, "sb.json is not valid JSON: "},
      {"not an object", [] { Sandbox::parse("[1]", "sb.json"); }, "sb.json must be a JSON object"},
      {"section not an object", [] { Sandbox::parse(R"({"analytics": true})", "sb.json"); },
       "sb.json: section analytics must be a JSON object"},
      {"bool of the wrong type",
       [] { Sandbox::parse(R"({"analytics": {"collection_enabled": "no"}})", "sb.json").section("analytics").getBool("collection_enabled", true); },
       "sb.json: analytics.collection_enabled must be true or false, not \"no\""},
      {"number of the wrong type",
       [] { Sandbox::parse(R"({"remote_config": {"fetch_delay_seconds": "2"}})", "sb.json").section("remote_config").getDouble("fetch_delay_seconds", 0); },
       "sb.json: remote_config.fetch_delay_seconds must be a number, not \"2\""},
      {"whole number with a fraction",
       [] { Sandbox::parse(R"({"remote_config": {"throttle_max_fetches": 2.5}})", "sb.json").section("remote_config").getInt("throttle_max_fetches", 0); },
       "sb.json: remote_config.throttle_max_fetches must be a whole number, not 2.5"},
      {"text of the wrong type",
       [] { Sandbox::parse(R"({"remote_config": {"fetch_error": 1}})", "sb.json").section("remote_config").getString("fetch_error", ""); },
       "sb.json: remote_config.fetch_error must be a text, not 1"},
      {"negative delay",
       [] { RemoteConfigSettings::fromSection(Sandbox::parse(R"({"remote_config": {"fetch_delay_seconds": -1}})", "sb.json").section("remote_config")); },
       "sb.json: remote_config.fetch_delay_seconds must be 0 or more seconds"},
      {"zero window",
       [] { RemoteConfigSettings::fromSection(Sandbox::parse(R"({"remote_config": {"throttle_window_seconds": 0}})", "sb.json").section("remote_config")); },
       "sb.json: remote_config.throttle_window_seconds must be above 0 seconds"},
      // Hostile files: each once ended the process.
      {"number out of range", [] { Sandbox::parse(R"({"remote_config": {"fetch_delay_seconds": 1e400}})", "sb.json"); },
       "sb.json is not valid JSON: number overflow"},
      {"negative number out of range", [] { Sandbox::parse(R"({"crash": {"x": -1e400}})", "sb.json"); },
       "sb.json is not valid JSON: number overflow"},
      {"deep nesting", [] { Sandbox::parse(std::string(R"({"analytics": )").append(100000, '['), "sb.json"); },
       "sb.json is not valid JSON: nested deeper than 64 levels"},
      {"a key given twice", [] { Sandbox::parse(R"({"crash": {}, "crash": {"collection_enabled": false}})", "sb.json"); },
       "sb.json is not valid JSON: key \"crash\" given twice in one object"},
      {"a deep value of the wrong type",
       [] { Sandbox::parse(std::string(R"({"crash": {"collection_enabled": )").append(60, '[').append(60, ']').append("}}"),
                           "sb.json").section("crash").getBool("collection_enabled", true); },
       "sb.json: crash.collection_enabled must be true or false, not an array of 1 items"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = errorOf(c.action);
    // rfind with start position 0 can match only at the beginning, so this is a "starts with"
    // check. It lets an entry leave out the end of a message, such as the parser's own detail
    // after "is not valid JSON: ".
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

TEST(SandboxTest, ValidationReportsBadValuesAndWarnsAboutUnknownNames) {
  // The capture has to exist before parse runs, because the warning about an unknown section is
  // issued during the parse itself.
  engine::ConsoleCapture console;
  const Sandbox typo = Sandbox::parse(R"({"remote_confg": {}, "crash": {"colection_enabled": false}})", "sb.json");
  EXPECT_TRUE(console.contains(engine::LogLevel::Warning, "sb.json: no client reads the section \"remote_confg\""));
  // An unknown name is a warning and not an error, so the result stays empty although both names
  // are misspelt. The unknown setting inside a known section is looked for only after this call.
  EXPECT_EQ(validateSandbox(typo), "");
  EXPECT_TRUE(console.contains(engine::LogLevel::Warning,
                               "sb.json: crash.colection_enabled is not a setting (known: collection_enabled)"));
  // A value of the right type can still be refused: "gone" is a string, but not an accepted
  // status.
  EXPECT_EQ(validateSandbox(Sandbox::parse(R"({"dependencies": {"status": "gone"}})", "sb.json"))
                .rfind("sb.json: dependencies.status is \"gone\"", 0),
            0u);
  // The number 1 is not taken as true, and the text has the same form as the one getBool throws.
  EXPECT_EQ(validateSandbox(Sandbox::parse(R"({"crash": {"collection_enabled": 1}})", "sb.json")),
            "sb.json: crash.collection_enabled must be true or false, not 1");
}

// Holds a command line whose platform options write into settings_, so a test calls parse() and
// then reads the outcome from settings_. Both live for the whole test, and a second parse() works
// on what the first one left.
class PlatformOptionsTest : public ::testing::Test {
 protected:
  // Puts the program name in front, as argv[0], before any pointer is taken. The pointers refer to
  // the strings in args, so args must not change after the loop starts; it stays alive until
  // cli_.parse returns.
  engine::CommandLine::Result parse(std::vector<std::string> args) {
    args.insert(args.begin(), "inktrail");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    return cli_.parse(static_cast<int>(argv.size()), argv.data());
  }
  void SetUp() override { RegisterPlatformOptions(cli_, settings_); }

  ::test::TempDir dir_{"ink-platform-options"};
  engine::CommandLine cli_;
  PlatformSettings settings_;
};

TEST_F(PlatformOptionsTest, SandboxAndRemoteConfigOptionsFillTheSettings) {
  const auto sandboxFile = dir_.path() / "sandbox.json";
  const auto configFile = dir_.path() / "remote.json";
  ::test::writeFile(sandboxFile, R"({"remote_config": {"fetch_hang": true}})");
  ::test::writeFile(configFile, R"({"mediation_type": 0})");
  // --headless belongs to the engine and the other two options to the platform, so this also shows
  // that both kinds work in one parse.
  auto r = parse({"--sandbox", sandboxFile.string(), "--remote-config", configFile.string(), "--headless"});
  ASSERT_EQ(r.outcome, engine::CommandLine::Outcome::Run) << r.message;
  EXPECT_TRUE(r.options.headless);
  EXPECT_TRUE(RemoteConfigSettings::fromSection(settings_.sandbox.section("remote_config")).fetchHang);
  EXPECT_EQ(settings_.sandbox.origin(), sandboxFile.string());
  EXPECT_EQ(settings_.remoteConfigSource, configFile.string());

  // The second parse uses the same settings_, so the URL has to replace the file path stored by
  // the first.
  r = parse({"--remote-config", "http://127.0.0.1:8080/config"});
  ASSERT_EQ(r.outcome, engine::CommandLine::Outcome::Run) << r.message;
  EXPECT_EQ(settings_.remoteConfigSource, "http://127.0.0.1:8080/config");

  const std::string help = cli_.helpText("inktrail");
  EXPECT_NE(help.find("--sandbox FILE"), std::string::npos);
  EXPECT_NE(help.find("--remote-config URL|FILE"), std::string::npos);
}

TEST_F(PlatformOptionsTest, BadValuesStopTheParseWithAMessage) {
  // Valid JSON with known names and one wrongly typed value. Loading alone would accept it, so the
  // expected error proves that --sandbox also validates the content.
  const auto bad = dir_.path() / "bad.json";
  ::test::writeFile(bad, R"({"remote_config": {"fetch_delay_seconds": "soon"}})");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--sandbox", (dir_.path() / "none.json").string()}, "--sandbox: sandbox file "},
      {{"--sandbox", bad.string()},
       "--sandbox: " + bad.string() + ": remote_config.fetch_delay_seconds must be a number"},
      {{"--remote-config", (dir_.path() / "none.json").string()}, "--remote-config: no such file: "},
      {{"--remote-config", "ftp://example.com/config"}, "--remote-config: only http:// and https:// URLs"},
  };
  for (const Case& c : cases) {
    // The last argument is the option's value, which tells the rows apart better than the repeated
    // option names.
    SCOPED_TRACE(c.args.back());
    const auto r = parse(c.args);
    EXPECT_EQ(r.outcome, engine::CommandLine::Outcome::Error);
    EXPECT_EQ(r.message.rfind(c.message, 0), 0u) << r.message;
  }
}

}  // namespace
}  // namespace platform
