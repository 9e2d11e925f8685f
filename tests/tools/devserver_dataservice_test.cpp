// The development server's data-service routes, on the real process.
#include <gtest/gtest.h>

#include <httplib.h>

#include <nlohmann/json.hpp>

#include "tests/support/devserver_process.h"
#include "tests/support/world_fixture.h"

namespace {

using nlohmann::json;

// Runs the real server process for each test over a content folder and checks its replies over
// HTTP. SetUp writes the version and language files before the server starts, and the get helpers
// send the request, check the status and return the parsed body. Some tests rewrite the files
// while the server runs and expect the next reply to follow them, so these tests depend on content
// being read afresh.
class DevServerDataService : public ::testing::Test {
 protected:
  // Two records belong to "main" and one to "update_1", with "language" in both at different
  // versions; the expected counts and versions in the tests come from here. A failed start is
  // fatal, and GoogleTest then skips the test body.
  void SetUp() override {
    test::writeFile(content.path() / "versions.json", R"([
        {"id": 1, "name": "language", "version": 3, "config_set_name": "main"},
        {"id": 2, "name": "language", "version": 1, "config_set_name": "update_1"},
        {"id": 3, "name": "shop", "version": 2, "config_set_name": "main"}])");
    test::writeFile(content.path() / "languages.json", R"({"format": "inktrail.texts", "version": 1, "languages": ["en"],
        "texts": [{"id": 1, "version": 3, "name_code": "btn_ok", "note": "for translators", "languages": {"en": "OK"}}]})");
    start(server);
  }
  void start(test::DevServerProcess& process) { ASSERT_TRUE(process.start()) << process.error(); }

  // GET with the game's identifying headers (or those given).
  json get(test::DevServerProcess& process, const std::string& target, int expectedStatus,
           httplib::Headers headers = {{"_kx_platform", "android"}, {"_kx_version", "1"}}) {
    httplib::Client client(process.host(), process.port());
    auto res = client.Get(target.c_str(), headers);
    EXPECT_TRUE(res) << target;
    // EXPECT_TRUE does not stop the helper, so this return keeps a failed connection from being
    // dereferenced below.
    if (!res) return {};
    EXPECT_EQ(res->status, expectedStatus) << target << ": " << res->body;
    // With exceptions turned off, a body that is not JSON becomes a discarded value instead of
    // throwing here.
    return json::parse(res->body, nullptr, false);
  }
  json get(const std::string& target, int expectedStatus = 200) { return get(server, target, expectedStatus); }

  // Both folders are declared before the server because its arguments use their paths. Members are
  // destroyed in reverse order, so the server object goes before the folders are removed.
  test::TempDir tmp{"ink-ds"};
  test::TempDir content{"ink-ds-content"};
  test::DevServerProcess server{{.token = "abcde",
                                 .dataDir = tmp.path() / "data",
                                 .status = std::nullopt,
                                 .logFile = tmp.path() / "log",
                                 .extraArgs = {"--content-dir", content.path().string()}}};
};

// An unknown config set is not an error: the reply still has status 200, with an empty list.
TEST_F(DevServerDataService, RequestVersionAnswersTheVersionsOfTheConfigSet) {
  json main = get("/api/request_version?config_set_name=main");
  EXPECT_EQ(main["success"], 1);
  EXPECT_EQ(main["requestPath"], "/api/request_version");
  ASSERT_EQ(main["data"].size(), 2u);
  EXPECT_EQ(main["data"][0]["version"], 3);
  EXPECT_EQ(get("/api/request_version?config_set_name=update_1")["data"].size(), 1u);
  EXPECT_TRUE(get("/api/request_version?config_set_name=none")["data"].empty());
}

// The client states what it holds as `<name>_version`, and only newer records come back. In
// "main", language is at 3 and shop at 2, so a client with language 2 and shop 2 gets language
// alone. A set left out of the query counts as not held, and a client version above the server's,
// such as 9, gets nothing for that set. The "update_1" row shows that the comparison stays within
// the requested set, as 1 would be out of date against main's 3.
TEST_F(DevServerDataService, UpdateVersionHonoursTheClientsVersions) {
  struct Case {
    const char* query;
    std::vector<std::string> sets;  // the version records answered
    bool languages;
  };
  const Case cases[] = {
      {"config_set_name=main&client_version=1&language_version=0", {"language", "shop"}, true},
      {"config_set_name=main&client_version=1&language_version=2&shop_version=2", {"language"}, true},
      {"config_set_name=main&client_version=1&language_version=3&shop_version=2", {}, false},
      {"config_set_name=main&client_version=1&language_version=9", {"shop"}, false},
      {"config_set_name=update_1&client_version=1&language_version=1", {}, false},
  };
  for (const Case& c : cases) {
    json reply = get(std::string("/api/update_version?") + c.query);
    std::vector<std::string> sets;
    for (const json& v : reply["data"]["versions"]) sets.push_back(v["name"]);
    // Compares whole vectors, so the order of the records matters as well as their names.
    EXPECT_EQ(sets, c.sets) << c.query;
    // The texts come only when the language record itself is answered; otherwise the key must be
    // absent, not merely empty.
    EXPECT_EQ(reply["data"].contains("languages"), c.languages) << c.query;
    if (c.languages) {
      const json& row = reply["data"]["languages"][0];
      EXPECT_EQ(row["name_code"], "btn_ok");
      EXPECT_EQ(row["languages"]["en"], "OK");
      EXPECT_FALSE(row.contains("note")) << "the source's notes stay on the server";
    }
  }
}

// After the first row, which sends no headers at all, each row breaks a single rule of an
// otherwise good request, so a failure points at that rule.
TEST_F(DevServerDataService, RequestsWithoutTheGamesHeadersOrQueryAreRefused) {
  struct Case {
    const char* what;
    std::string target;
    // Headers is a multimap, which lets one row send the same header twice.
    httplib::Headers headers;
  };
  const httplib::Headers good{{"_kx_platform", "android"}, {"_kx_version", "1"}};
  const Case cases[] = {
      {"no headers", "/api/request_version?config_set_name=main", {}},
      {"no platform", "/api/request_version?config_set_name=main", {{"_kx_version", "1"}}},
      {"an unknown platform", "/api/request_version?config_set_name=main", {{"_kx_platform", "dos"}, {"_kx_version", "1"}}},
      {"two platforms", "/api/request_version?config_set_name=main",
       {{"_kx_platform", "android"}, {"_kx_platform", "ios"}, {"_kx_version", "1"}}},
      {"no version", "/api/update_version?config_set_name=main&client_version=1", {{"_kx_platform", "android"}}},
      {"a version that is no number", "/api/request_version?config_set_name=main",
       {{"_kx_platform", "android"}, {"_kx_version", "1.5"}}},
      {"no config set", "/api/request_version", good},
      {"two config sets", "/api/request_version?config_set_name=main&config_set_name=x", good},
      {"no client version", "/api/update_version?config_set_name=main", good},
      {"a set version twice", "/api/update_version?config_set_name=main&client_version=1&language_version=1&language_version=2", good},
      {"a set version that is no number", "/api/update_version?config_set_name=main&client_version=1&language_version=x", good},
  };
  for (const Case& c : cases) {
    // The longer overload is needed here, since the short one sends the default headers.
    json reply = get(server, c.target, 400, c.headers);
    EXPECT_EQ(reply["success"], 0) << c.what;
    EXPECT_EQ(reply["error_code"], 400) << c.what;
  }
}

TEST_F(DevServerDataService, BrokenOrMissingContentIsAnsweredAsAServerFault) {
  test::writeFile(content.path() / "versions.json", R"([{"id": 1, "name": "", "version": 1}])");
  EXPECT_EQ(get("/api/request_version?config_set_name=main", 500)["error_code"], 500);
  // Replaces the broken file with a valid empty list, so that the next 500 can come only from the
  // languages file.
  test::writeFile(content.path() / "versions.json", "[]");
  test::writeFile(content.path() / "languages.json", R"([{"id": 1, "name_code": "a", "languages": {"en": 1}}])");
  EXPECT_EQ(get("/api/update_version?config_set_name=main&client_version=1", 500)["success"], 0);

  // Started without a content folder: the data-service route must answer 503 while the country
  // route still gives its default. It has its own data folder and log because the fixture's server
  // is still running.
  test::DevServerProcess bare({.token = "abcde", .dataDir = tmp.path() / "bare", .status = std::nullopt,
                               .logFile = tmp.path() / "bare.log", .extraArgs = {}});
  start(bare);
  EXPECT_EQ(get(bare, "/api/request_version?config_set_name=main", 503)["error_code"], 503);
  EXPECT_EQ(get(bare, "/ip/country", 200)["countryCode"], "US");
  EXPECT_TRUE(bare.stop().clean());
}

// The same process first answers the default "US" and then, once the file exists, the file's "VN",
// with no restart in between.
TEST_F(DevServerDataService, TheCountryComesFromTheContentFolderWhenItHasOne) {
  EXPECT_EQ(get("/ip/country")["countryCode"], "US");
  test::writeFile(content.path() / "country.json", R"({"status": "success", "countryCode": "VN"})");
  EXPECT_EQ(get("/ip/country")["countryCode"], "VN");
  json index = get("/");
  std::vector<std::string> paths;
  for (const json& route : index["routes"]) paths.push_back(route["path"]);
  // Only these paths are required, so the index may list further routes without failing the test.
  for (const char* path : {"/api/request_version", "/api/update_version", "/ip/country", "/user-acquisition"}) {
    EXPECT_NE(std::find(paths.begin(), paths.end(), path), paths.end()) << path;
  }
}

TEST_F(DevServerDataService, AContentFolderThatDoesNotExistIsAUsageError) {
  test::DevServerProcess wrong({.token = "abcde", .dataDir = tmp.path() / "w", .status = std::nullopt,
                                .logFile = tmp.path() / "w.log",
                                .extraArgs = {"--content-dir", (tmp.path() / "nowhere").string()}});
  // The process must give up by itself; exit code 2 sets a usage error apart from other failures.
  EXPECT_FALSE(wrong.start());
  EXPECT_EQ(wrong.lastExit().code, 2) << wrong.lastExit().describe();
}

}  // namespace
