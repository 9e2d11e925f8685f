// The data-service client against a local HTTP server: requests, the
// envelope, the parse on the worker, the update flow on the real packaged
// database, the country look-up. (The same flow against the development
// server process is in dataservice_flow_test.cpp.)
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "data/api_helper.h"
#include "data/api_service.h"
#include "data/data_service_config.h"
#include "data/db_helper.h"
#include "data/db_service.h"
#include "data/http_utils.h"
#include "tests/data/data_test_support.h"
#include "tests/engine/net/net_test_support.h"
#include "tests/support/engine_fixture.h"
#include "utils/constants.h"

namespace ink {
namespace {

using engine::nettest::Gate;
using engine::nettest::RefusingPort;
using engine::nettest::ServerThread;

// Answers every GET and POST with what the test set, and remembers what it
// was asked.
class ReplyServer {
 public:
  // Holds copies, because the request object is valid just while the handler runs and the test
  // reads these values later from its own thread.
  struct Seen {
    std::string method, target, body;
    httplib::Headers headers;
  };

  // The handlers and the connection setting are in place before the server goes to its thread, so
  // the first request already finds them.
  ReplyServer() {
    auto server = std::make_unique<httplib::Server>();
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
      // The gate comes before the lock. A request held there does not block answer() or seen() on
      // the test's thread, and it appears in the list only after it is let through.
      if (Gate* gate = gate_.load()) gate->pass();
      std::lock_guard lock(mutex_);
      // Recorded before the reply goes out, so once a callback has received an answer the request
      // can be found in seen().
      seen_.push_back({req.method, req.target, req.body, req.headers});
      res.status = status_;
      // An empty body sends neither content nor a content type, which the 304 case uses.
      if (!body_.empty()) res.set_content(body_, "application/json");
    };
    server->Get(".*", handle);
    server->Post(".*", handle);
    // One request per connection: no idle keep-alive holds up the stop.
    server->set_keep_alive_max_count(1);
    thread_ = std::make_unique<ServerThread>(std::move(server));
  }

  // Takes effect for requests handled from now on. Status and body change under one lock, so the
  // handler cannot pair a new status with an old body.
  void answer(int status, std::string body) {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
  }
  void holdAt(Gate* gate) { gate_ = gate; }  // before any request
  std::string base() const { return "http://127.0.0.1:" + std::to_string(thread_->port()); }
  // Returns a copy made under the lock, so the caller can read it while the server adds more.
  std::vector<Seen> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  std::mutex mutex_;
  std::vector<Seen> seen_;
  int status_ = 200;
  // A bare success without data is the default, and tests that do not care about the content rely
  // on it.
  std::string body_ = R"({"success":1})";
  // Atomic because the test's thread sets it and the server's thread reads it outside the mutex.
  std::atomic<Gate*> gate_{nullptr};
  // Declared last and so destroyed first: the server's thread goes away while the mutex, the list
  // and the reply its handler uses still exist.
  std::unique_ptr<ServerThread> thread_;
};

// The defaults describe a callback that has not come. Since false and 0 may also be real answers,
// called has to be checked first.
struct Outcome {
  bool called = false;
  bool ok = false;
  int code = 0;
  bool hasRecord = false;
};

class ApiClient : public test::EngineFixture {
 protected:
  // The server member is built before this body runs, so its port is known. Pointing the service
  // there before any test starts keeps the requests on this machine.
  ApiClient() {
    service()->API_ENDPOINT = server.base();
    APIHelper::CONFIG_SET_NAME = "main";
  }
  // The set name is static and outlives the fixture, so a value left behind would change the
  // addresses asked for by the next test.
  ~ApiClient() override { APIHelper::CONFIG_SET_NAME = "main"; }

  APIService* service() { return APIService::getInstance(); }
  // Replies are delivered while frames run, so waiting has to go on running them. A plain sleep
  // would not bring the callback.
  bool runUntil(const std::function<bool()>& done) {
    return test::RunUntil([this] { runFrames(1); }, done);
  }
  // The callback keeps references to the caller's variables, so they have to live until it has run
  // or can no longer run. Whether there is a record is noted before the result is moved into
  // reply.
  template <class T>
  APIService::Callback<T> record(Outcome& out, std::optional<T>* reply = nullptr) {
    return [&out, reply](bool ok, int code, std::optional<T> result) {
      out = {true, ok, code, result.has_value()};
      if (reply) *reply = std::move(result);
    };
  }
  // Runs the update flow against the reply; answers what onFinish got.
  std::optional<bool> update(const std::string& reply) {
    server.answer(200, reply);
    std::optional<bool> finished;
    APIHelper::UpdateGameVersion([&](bool ok) { finished = ok; });
    // EXPECT and not ASSERT, because the function returns a value. After a timeout the caller gets
    // an empty optional, which differs from a reported failure.
    EXPECT_TRUE(runUntil([&] { return finished.has_value(); }));
    return finished;
  }
  // Reads the stored row afresh at each call, so it shows what an update left in the database. A
  // missing row and a row without a language table both give the same marker.
  static std::string text(const std::string& nameCode) {
    std::optional<DBGameLanguage> row = DBHelper::GetLanguageByNameCode(nameCode);
    return row && row->languages ? row->languages->at("en") : "<none>";
  }

  ReplyServer server;
};

// Both lists grow together, so the same index in each belongs to one request.
class RecordingLogger : public APILogger {
 public:
  void LogTime(const std::string& path, float time) override {
    paths.push_back(path);
    times.push_back(time);
  }
  std::vector<std::string> paths;
  std::vector<float> times;
};

TEST_F(ApiClient, RequestVersionAsksForTheConfigSetWithTheIdentifyingHeaders) {
  ScopedTestMode testMode(true);
  auto logger = std::make_shared<RecordingLogger>();
  // The test keeps its own share of the logger so that it can read the entries after the reply.
  service()->logger = logger;
  server.answer(200, R"({"success":1,"data":[{"id":1,"name":"language","version":4,"config_set_name":"update_1"}]})");
  Outcome out;
  std::optional<RequestVersionResponse> reply;
  service()->RequestVersion("update_1", record(out, &reply));
  EXPECT_FALSE(out.called) << "never inside the call";
  ASSERT_TRUE(runUntil([&] { return out.called; }));

  const std::string url = server.base() + "/api/request_version?config_set_name=update_1";
  EXPECT_TRUE(console().contains("Request: " + url));
  EXPECT_TRUE(console().contains("Set Time out 15"));
  ASSERT_EQ(server.seen().size(), 1u);
  const ReplyServer::Seen seen = server.seen().front();
  EXPECT_EQ(seen.method, "GET");
  EXPECT_EQ(seen.target, "/api/request_version?config_set_name=update_1");
  auto header = [&](const char* name) {
    // A missing header becomes a visible text, so the comparison fails with a message instead of
    // reading past the end of the map.
    auto it = seen.headers.find(name);
    return it == seen.headers.end() ? std::string("<missing>") : it->second;
  };
  EXPECT_EQ(header("_kx_platform"), "android");
  EXPECT_EQ(header("_kx_version"), "1");

  EXPECT_TRUE(out.ok);
  EXPECT_EQ(out.code, 0);
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->data.size(), 1u);
  EXPECT_EQ(reply->data[0].version, 4);
  EXPECT_EQ(reply->data[0].config_set_name, "update_1");
  // The logged path has neither the server's base address nor the query.
  EXPECT_EQ(logger->paths, std::vector<std::string>{"/api/request_version"});
  // A local reply can be too quick to measure, so zero is accepted.
  EXPECT_GE(logger->times.at(0), 0.0f);
}

TEST_F(ApiClient, TheEnvelopeAndTheStatusDecideTheOutcome) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    bool ok;
    int code;
    bool hasRecord;
    const char* line;  // a SimpleLog line the case writes
  };
  // The code comes from the reply wherever a record could be read, and is -1 where none could. A
  // server error therefore still hands over its record with ok false. The expected console line
  // tells the routes apart: 200 and 304 go on to the parse, while 500 stops at the status although
  // its body says success.
  const Case cases[] = {
      {"success", 200, R"({"success":1,"error_code":0})", true, 0, true, "Process data: "},
      {"the server's error", 200, R"({"success":0,"error_code":7})", false, 7, true, "Process data: "},
      {"no success field", 200, R"({"error_code":3})", false, 3, true, "Process data: "},
      {"304 is read like 200", 304, "", false, -1, false, "Process data: "},
      {"another status", 500, R"({"success":1})", false, -1, false, "Request response 500"},
      {"not JSON", 200, "<html>busy</html>", false, -1, false, "Process data: "},
      {"JSON but no object", 200, "[1,2]", false, -1, false, "Process data: "},
      {"a malformed record", 200, R"({"success":1,"data":[{"id":"one","name":"language"}]})", false, -1, false,
       "Process data: "},
  };
  ScopedTestMode testMode(true);
  for (const Case& c : cases) {
    // Cleared for each case, since most share the same expected line and an earlier one would
    // satisfy the check.
    console().clear();
    server.answer(c.status, c.body);
    Outcome out;
    service()->RequestVersion("main", record<RequestVersionResponse>(out));
    ASSERT_TRUE(runUntil([&] { return out.called; })) << c.what;
    EXPECT_EQ(out.ok, c.ok) << c.what;
    EXPECT_EQ(out.code, c.code) << c.what;
    EXPECT_EQ(out.hasRecord, c.hasRecord) << c.what;
    EXPECT_TRUE(console().contains(c.line)) << c.what;
  }
  // Failed requests have to leave the pending list as well as successful ones.
  EXPECT_EQ(service()->PendingCount(), 0u);
}

TEST_F(ApiClient, NoReplyAtAllIsAFailureToo) {
  ScopedTestMode testMode(true);
  RefusingPort refusing;
  service()->API_ENDPOINT = "http://127.0.0.1:" + std::to_string(refusing.port());
  Outcome out;
  service()->RequestVersion("main", record<RequestVersionResponse>(out));
  ASSERT_TRUE(runUntil([&] { return out.called; }));
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.code, -1);
  EXPECT_FALSE(out.hasRecord);
  // With no reply there is no status to report, so the line says null where the case of another
  // status shows its number.
  EXPECT_TRUE(console().contains("Request response null"));

  // An address the rule refuses is not asked at all.
  out = {};
  service()->SendBaseRequest<RequestVersionResponse>("http://example.com/api", record<RequestVersionResponse>(out));
  // A refused address reports through the same callback as a failed request, so a caller needs one
  // failure path.
  ASSERT_TRUE(runUntil([&] { return out.called; }));
  EXPECT_FALSE(out.ok);
  EXPECT_TRUE(server.seen().empty());
}

TEST_F(ApiClient, APostCarriesItsJsonBodyAndContentTypeBeforeTheCallersHeaders) {
  Outcome out;
  FBLoginInfo info;
  info.name = "ink";
  info.client_version = 1;
  // This call takes the whole address, so the test joins the base and the path itself;
  // RequestVersion builds its address from the endpoint.
  service()->SendBasePost<FBLoginResponse>(server.base() + APIService::API_LOGIN, info.ToJson().dump(),
                                           record<FBLoginResponse>(out), {{"X-Trace", "t1"}});
  ASSERT_TRUE(runUntil([&] { return out.called; }));
  EXPECT_TRUE(out.ok);
  const ReplyServer::Seen seen = server.seen().at(0);
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.target, "/login/login_device");
  EXPECT_EQ(nlohmann::json::parse(seen.body)["name"], "ink");
  EXPECT_EQ(seen.headers.find("Content-Type")->second, "application/json; charset=utf-8");
  // The caller's header arrives next to the content type and the platform header, so adding one
  // does not push the standard ones out.
  EXPECT_EQ(seen.headers.find("X-Trace")->second, "t1");
  EXPECT_EQ(seen.headers.find("_kx_platform")->second, "android");
}

TEST_F(ApiClient, ADestroyedServiceNeverCallsBack) {
  Gate gate;
  server.holdAt(&gate);
  Outcome out;
  service()->RequestVersion("main", record<RequestVersionResponse>(out));
  // Waits until the request has reached the server. Without this the service could be destroyed
  // before anything was in flight, and the test would prove nothing.
  ASSERT_TRUE(gate.waitForArrivals(1));
  world().destroyImmediate(service()->gameObject());
  // The handler is still waiting in the gate, which is local to this test, so it has to be let
  // through before the test ends. The late reply then meets a destroyed service.
  gate.open();
  runFor(0.5);
  // A parse already on the worker ends in a queue that finds no service.
  for (int i = 0; i < 50; ++i) {
    runFrames(1);
    // The worker needs real time and not just frames, so the loop gives it at least 50 ms in small
    // steps, with a frame after each to deliver whatever arrived.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(out.called);
}

TEST_F(ApiClient, AFreshInstallAsksForEverythingAndTakesTheReply) {
  ScopedTestMode testMode(true);
  ASSERT_TRUE(APIHelper::IsNeedUpdateVersion()) << "the packaged database holds no versions";
  EXPECT_EQ(text("btn_next"), "Next");
  const std::optional<bool> finished = update(R"({"success":1,"data":{
      "versions":[{"id":1,"name":"language","version":2,"config_set_name":"main"}],
      "languages":[{"id":1,"version":2,"name_code":"btn_next","languages":{"en":"Onwards","fr":"En avant"}}]}})");
  ASSERT_TRUE(finished);
  EXPECT_TRUE(*finished);
  // With no version stored, the query carries language_version=0.
  EXPECT_EQ(server.seen().at(0).target, "/api/update_version?config_set_name=main&client_version=1&language_version=0");
  EXPECT_TRUE(console().contains("Set Time out 3"));
  EXPECT_TRUE(console().contains("Update Version  True  error_code:  0"));

  EXPECT_EQ(text("btn_next"), "Onwards");
  // The reply holds one row, and the packaged rows that are not in it are gone: the languages are
  // replaced as a whole and not merged.
  EXPECT_EQ(text("btn_ok"), "<none>") << "every stored row was replaced";
  EXPECT_FALSE(APIHelper::IsNeedUpdateVersion());
  // The second argument is the value returned when no version is stored, so 2 can only come from
  // the reply.
  EXPECT_EQ(DBHelper::GetVersionInt("language", 0), 2);

  // The next update sends what is held now, and keeps the id of the stored row.
  update(R"({"success":1,"data":{"versions":[{"id":9,"name":"language","version":3,"config_set_name":"update_1"}]}})");
  // The second request carries the 2 stored by the first update, so the server can tell what the
  // client holds.
  EXPECT_EQ(server.seen().at(1).target, "/api/update_version?config_set_name=main&client_version=1&language_version=2");
  std::optional<DBConfigVersion> held = DBService::getInstance()->GetConfigVersion("language");
  ASSERT_TRUE(held);
  // The reply said id 9. The version and the set name are taken from it, while the id of the row
  // already stored stays 1.
  EXPECT_EQ(held->id, 1);
  EXPECT_EQ(held->version, 3);
  EXPECT_EQ(held->config_set_name, "update_1");
  EXPECT_TRUE(console().contains("Update version  language 2 3"));
  EXPECT_EQ(text("btn_next"), "Onwards") << "a reply without languages keeps the rows";
}

TEST_F(ApiClient, AReplyWithoutTheLanguageVersionStillReplacesTheRows) {
  // Seeds version 5, so the test can tell a kept version from one that was reset to 0 or taken
  // from the reply's 9.
  DBService::getInstance()->SaveConfigVersions({DBConfigVersion("language", 5)});
  const std::optional<bool> finished = update(R"({"success":1,"data":{
      "versions":[{"id":4,"name":"other","version":9}],
      "languages":[{"id":1,"name_code":"btn_ok","languages":{"en":"Fine"}}]}})");
  // Comparing the optional itself fails both for a reported failure and for a callback that never
  // came.
  EXPECT_EQ(finished, true);
  EXPECT_EQ(server.seen().at(0).target, "/api/update_version?config_set_name=main&client_version=1&language_version=5");
  EXPECT_EQ(DBHelper::GetVersionInt("language", 0), 5);
  EXPECT_FALSE(DBService::getInstance()->GetConfigVersion("other")) << "only the handled sets are merged";
  EXPECT_EQ(text("btn_ok"), "Fine");
}

TEST_F(ApiClient, AFailedOrRefusedUpdateStoresNothing) {
  const std::string before = text("btn_next");
  struct Case {
    const char* what;
    int status;
    std::string body;
  };
  // The first two cases fail at the envelope or the status. The last two begin with a good row and
  // break on the second, by a number where a text belongs and by a repeated id 1. They show that
  // an update is stored whole or not at all: neither the first row nor the version may remain.
  const Case cases[] = {
      {"the server's error", 200, R"({"success":0,"error_code":7,"data":{"languages":[]}})"},
      {"a status", 503, R"({"success":1,"data":{"languages":[]}})"},
      {"a malformed row", 200, R"({"success":1,"data":{"versions":[{"id":1,"name":"language","version":2}],
          "languages":[{"id":1,"name_code":"a","languages":{"en":"A"}},{"id":2,"name_code":"b","languages":{"en":7}}]}})"},
      {"two rows with one key", 200, R"({"success":1,"data":{"versions":[{"id":1,"name":"language","version":2}],
          "languages":[{"id":1,"name_code":"a","languages":{}},{"id":1,"name_code":"b","languages":{}}]}})"},
  };
  for (const Case& c : cases) {
    server.answer(c.status, c.body);
    std::optional<bool> finished;
    // Written out here because update() answers with status 200, and one of these cases needs 503.
    APIHelper::UpdateGameVersion([&](bool ok) { finished = ok; });
    ASSERT_TRUE(runUntil([&] { return finished.has_value(); })) << c.what;
    EXPECT_FALSE(*finished) << c.what;
    EXPECT_EQ(text("btn_next"), before) << c.what;
    // As no version was stored, the client still counts as needing the update and can ask again.
    EXPECT_TRUE(APIHelper::IsNeedUpdateVersion()) << c.what << ": no version stored";
  }
}

TEST_F(ApiClient, TheCountryLookUpYieldsTheCodeOrTheEmptyText) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    std::string code;
  };
  // Each failure gives the same empty text, so a caller cannot tell them apart. In the last case
  // the body holds a valid code, but the status decides.
  const Case cases[] = {
      {"a reply", 200, R"({"status":"success","countryCode":"VN"})", "VN"},
      {"no countryCode", 200, R"({"status":"fail"})", ""},
      {"not JSON", 200, "VN", ""},
      {"a status", 429, R"({"countryCode":"VN"})", ""},
  };
  for (const Case& c : cases) {
    APIHelper::API_GET_COUNTRY = server.base() + "/ip/country";
    server.answer(c.status, c.body);
    std::optional<std::string> country;
    APIHelper::RequestCountry([&](const std::string& code) { country = code; });
    EXPECT_FALSE(country) << c.what << ": never inside the call";
    ASSERT_TRUE(runUntil([&] { return country.has_value(); })) << c.what;
    EXPECT_EQ(*country, c.code) << c.what;
  }
  RefusingPort refusing;
  // Two ways of getting no reply: a port that refuses the connection, and a plain http address the
  // rule turns down. The second is wrapped in std::string because both elements of the list need
  // one type.
  for (const std::string& url : {"http://127.0.0.1:" + std::to_string(refusing.port()) + "/json", std::string("http://example.com/json")}) {
    APIHelper::API_GET_COUNTRY = url;
    std::optional<std::string> country;
    APIHelper::RequestCountry([&](const std::string& code) { country = code; });
    ASSERT_TRUE(runUntil([&] { return country.has_value(); })) << url;
    EXPECT_EQ(*country, "") << url;
  }
}

TEST_F(ApiClient, HttpUtilsGetParsesA200AndFailsOtherwise) {
  struct Case {
    int status;
    std::string body;
    bool parsed;
  };
  for (const Case& c : {Case{200, R"({"success":1,"data":[]})", true}, Case{404, R"({"success":1})", false},
                        Case{200, "no json", false}}) {
    server.answer(c.status, c.body);
    std::optional<bool> parsed;
    // Success and failure are separate callbacks here. The optional stays empty until one of them
    // runs, so the wait ends on either.
    HttpUtils::Get<RequestVersionResponse>(
        server.base() + "/any", [&](const RequestVersionResponse&) { parsed = true; }, [&] { parsed = false; });
    ASSERT_TRUE(runUntil([&] { return parsed.has_value(); }));
    EXPECT_EQ(*parsed, c.parsed) << c.status << " " << c.body;
  }
}

TEST_F(ApiClient, RoutinesRunOnTheServiceAndTheAddressesComeFromTheSetting) {
  int steps = 0;
  // The counter is passed by reference and used again after the suspension, so it has to outlive
  // the routine. One increment comes before the wait for the next frame and one after it, which
  // makes 2 once the frames have run.
  auto routine = [](int& count) -> engine::Routine {
    ++count;
    co_await engine::NextFrame{};
    ++count;
  };
  EXPECT_TRUE(APIHelper::StartRoutine(routine(steps)));
  runFrames(2);
  EXPECT_EQ(steps, 2);
  EXPECT_FALSE(APIHelper::IsLoggedIn());

  // A fresh service reads resources/BuildConfig/DataServiceConfig.json.
  world().destroyImmediate(service()->gameObject());
  // The fixture overwrote the endpoint of the first service, so the configured address can be seen
  // only on a new one, made by asking for the instance again.
  APIService* fresh = service();
  // A developer may have the override set in the environment, and then the address from the
  // resource is not the one in use.
  if (std::getenv(DataServiceConfig::API_BASE_URL_ENV) == nullptr) {
    EXPECT_EQ(fresh->API_ENDPOINT, "http://127.0.0.1:3000");
  }
  EXPECT_EQ(fresh->ASSETS_ENDPOINT, "https://assets.inktrail.dev");
}

}  // namespace
}  // namespace ink
