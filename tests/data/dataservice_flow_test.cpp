// The data-service flows end to end: the game's client against the
// development server process (inktrail-devserver with a content folder),
// on the real packaged database in a temporary data folder.
#include <gtest/gtest.h>

#include "data/api_helper.h"
#include "data/api_service.h"
#include "data/db_helper.h"
#include "data/db_service.h"
#include "localization/language_utils.h"
#include "tests/data/data_test_support.h"
#include "tests/support/devserver_process.h"
#include "tests/support/engine_fixture.h"

namespace ink {
namespace {

// Each test gets its own data folder, content folder and server process. The client is pointed at
// that server, so a test changes what the client is told by rewriting a JSON file.
class DataServiceFlow : public test::EngineFixture {
 protected:
  void SetUp() override {
    // The first content is on disk before the server starts. Tests rewrite these files later while
    // it runs and expect the next request to see the change.
    writeVersions(2);
    test::writeFile(content.path() / "languages.json", R"([
      {"id": 1, "version": 2, "name_code": "btn_next", "languages": {"en": "Onwards", "fr": "En avant"}},
      {"id": 2, "version": 2, "name_code": "lv_7_hint", "languages": {"en": "Four equal sides"}}])");
    // A fatal failure in SetUp makes the test framework skip the test body, so no request goes out
    // without a server.
    ASSERT_TRUE(server.start()) << server.error();
    // These addresses are shared state that outlives a test, so each SetUp sets them again, after
    // start() has succeeded.
    APIService::getInstance()->API_ENDPOINT = server.baseUrl();
    APIHelper::API_GET_COUNTRY = server.baseUrl() + "/ip/country";
  }
  void TearDown() override { EXPECT_TRUE(server.stop().clean()); }

  // Both rows are named "language" and differ in their config set: "main" gets the given number,
  // "update_1" stays at 7. A client that ignored the set would report the wrong version.
  void writeVersions(int languageVersion) {
    test::writeFile(content.path() / "versions.json",
                    "[{\"id\":1,\"name\":\"language\",\"version\":" + std::to_string(languageVersion) +
                        ",\"config_set_name\":\"main\"},"
                        "{\"id\":2,\"name\":\"language\",\"version\":7,\"config_set_name\":\"update_1\"}]");
  }
  // Runs one engine frame per round, so the client can make progress while the test waits. True
  // means the condition was met.
  bool runUntil(const std::function<bool()>& done) {
    return test::RunUntil([this] { runFrames(1); }, done);
  }
  // Turns the callback into a plain result. The optional keeps "no answer yet" apart from
  // "answered false"; a wait that runs out is recorded as a failure and also returns false.
  bool update() {
    std::optional<bool> finished;
    APIHelper::UpdateGameVersion([&](bool ok) { finished = ok; });
    EXPECT_TRUE(runUntil([&] { return finished.has_value(); }));
    return finished.value_or(false);
  }

  test::TempDir tmp{"ink-dataservice"};
  test::TempDir content{"ink-content"};
  // Declared after both folders because its arguments are built from their paths. Members are
  // destroyed in reverse order, so the server object goes first.
  test::DevServerProcess server{{.token = "abcde",
                                 .dataDir = tmp.path() / "data",
                                 .status = std::nullopt,
                                 .logFile = tmp.path() / "devserver.log",
                                 .extraArgs = {"--content-dir", content.path().string()}}};
};

TEST_F(DataServiceFlow, TheUpdateReplacesTheLanguageRowsAndAnUpToDateClientGetsNothingNew) {
  EXPECT_EQ(LanguageUtils::GetLocalizeString("btn_next", "fr", "?"), "Suivant") << "the packaged text";
  EXPECT_TRUE(APIHelper::IsNeedUpdateVersion());

  ASSERT_TRUE(update());
  EXPECT_EQ(LanguageUtils::GetLocalizeString("btn_next", "fr", "?"), "En avant");
  // "btn_ok" is not in languages.json, so the fallback "?" shows that the table was replaced and
  // not merged.
  EXPECT_EQ(LanguageUtils::GetLocalizeString("btn_ok", "fr", "?"), "?") << "rows the server does not hold are gone";
  EXPECT_EQ(DBHelper::GetVersionInt("language", 0), 2);

  // Up to date: the reply carries no rows, and the stored ones stay.
  ASSERT_TRUE(update());
  // This row came with the first update. Finding it here shows that a reply without rows is not
  // taken as an empty table.
  EXPECT_EQ(LanguageUtils::GetLocalizeString("lv_7_hint", "en", "?"), "Four equal sides");

  // A newer version on the server is fetched at the next update.
  writeVersions(3);
  test::writeFile(content.path() / "languages.json",
                  R"([{"id": 1, "version": 3, "name_code": "btn_next", "languages": {"en": "Go on"}}])");
  ASSERT_TRUE(update());
  // The new row has English text alone, so asking for French gives the English. The earlier "En
  // avant" must not linger.
  EXPECT_EQ(LanguageUtils::GetLocalizeString("btn_next", "fr", "?"), "Go on");
  EXPECT_EQ(DBHelper::GetVersionInt("language", 0), 3);

  // What the game stored survives a restart (the database file is kept).
  boot(defaultOptions());
  EXPECT_EQ(LanguageUtils::GetLocalizeString("btn_next", "en", "?"), "Go on");
  EXPECT_EQ(DBHelper::GetVersionInt("language", 0), 3);

  const std::string log = test::readFile(tmp.path() / "devserver.log");
  EXPECT_NE(log.find("GET /api/update_version 200"), std::string::npos) << log;
}

TEST_F(DataServiceFlow, VersionsOfAConfigSetAndTheCountry) {
  APIHelper::CONFIG_SET_NAME = "update_1";
  std::optional<RequestVersionResponse> reply;
  bool done = false;
  APIHelper::RequestVersion([&](bool ok, int code, std::optional<RequestVersionResponse> result) {
    EXPECT_TRUE(ok);
    EXPECT_EQ(code, 0);
    reply = std::move(result);
    done = true;
  });
  ASSERT_TRUE(runUntil([&] { return done; }));
  // The set name is shared static state, so it goes back to "main" once the reply is in.
  APIHelper::CONFIG_SET_NAME = "main";
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->data.size(), 1u);
  EXPECT_EQ(reply->data[0].version, 7);
  EXPECT_EQ(reply->requestPath, "/api/request_version");

  std::optional<std::string> country;
  APIHelper::RequestCountry([&](const std::string& code) { country = code; });
  ASSERT_TRUE(runUntil([&] { return country.has_value(); }));
  // No country.json has been written yet, so this is the server's answer without one.
  EXPECT_EQ(*country, "US");
  test::writeFile(content.path() / "country.json", R"({"status":"success","countryCode":"VN"})");
  // Without the reset the next wait would end at once on the old value.
  country.reset();
  APIHelper::RequestCountry([&](const std::string& code) { country = code; });
  ASSERT_TRUE(runUntil([&] { return country.has_value(); }));
  EXPECT_EQ(*country, "VN");
}

TEST_F(DataServiceFlow, BrokenContentOnTheServerFailsTheUpdateAndKeepsTheRows) {
  // The JSON breaks off inside the first object, so it cannot be parsed.
  test::writeFile(content.path() / "languages.json", "[{\"id\": 1");
  EXPECT_FALSE(update());
  EXPECT_EQ(LanguageUtils::GetLocalizeString("btn_next", "en", "?"), "Next");
  // The version is not stored after a failed update, so the client still asks for it next time.
  EXPECT_TRUE(APIHelper::IsNeedUpdateVersion());
}

}  // namespace
}  // namespace ink
