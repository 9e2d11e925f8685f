// inktrail-devserver, run as a real process on a free port of 127.0.0.1 and
// spoken to over raw sockets, so every request goes out byte for byte as
// written here (the game's "/user-acquisition?" included).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/devserver_process.h"
#include "tests/support/world_fixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Distinctive, so a scan of every file the server wrote finds any copy.
constexpr const char* TOKEN = "tkn-6b1e9f3a";
constexpr const char* GAME_ID = "ink_trail";

// The status stays -1 when the connection fails, when the request cannot be sent in full or when
// the reply does not start with an HTTP/1.1 status line, so it never matches an expected status by
// accident.
struct Reply {
  int status = -1;
  std::string body;
  // Text that is not JSON gives a discarded value here instead of an exception. Calling value() on
  // that, or on anything but an object, does throw, which also fails the test.
  json document() const { return json::parse(body, nullptr, false); }
};

// A TCP connection to address:port, or -1 when it is refused.
int connectTo(const char* address, int port) {
  // SOCK_CLOEXEC keeps the descriptor out of programs started later by exec, which would otherwise
  // hold the connection open after the test closes it.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return -1;
  }
  timeval timeout{30, 0};  // a hung server fails the test instead of hanging it
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, address, &addr.sin_addr);
  // On failure the socket is closed here; on success the caller owns the descriptor and has to
  // close it.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool canConnect(const char* address, int port) {
  int fd = connectTo(address, port);
  if (fd < 0) {
    return false;
  }
  ::close(fd);
  return true;
}

// One request on a fresh connection; the reply is read to the end.
Reply send(int port, const std::string& method, const std::string& target, const std::string& contentType = "",
           const std::string& body = "") {
  // The target is inserted as given, with no encoding. "Connection: close" asks the server to hang
  // up after its reply, which lets the read loop below take the end of the stream as the end of
  // the reply.
  std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  if (!contentType.empty()) {
    request += "Content-Type: " + contentType + "\r\n";
  }
  request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;

  Reply reply;
  int fd = connectTo("127.0.0.1", port);
  if (fd < 0) {
    return reply;
  }
  // One call may take only part of a large request, so the loop goes on from the first unsent
  // byte. MSG_NOSIGNAL turns a connection closed by the peer into an error return; without it
  // SIGPIPE could kill the whole test program.
  for (size_t sent = 0; sent < request.size();) {
    ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) {
      ::close(fd);
      return reply;
    }
    sent += static_cast<size_t>(n);
  }
  std::string raw;
  char buf[4096];
  // The loop ends on 0, when the server closed the connection, and on -1, for an error or the
  // receive timeout. Whatever arrived until then is still examined.
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) {
    raw.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  // "HTTP/1.1 " is 9 characters long, so the number is read from offset 9: "HTTP/1.1 404 Not
  // Found" gives 404.
  if (raw.rfind("HTTP/1.1 ", 0) == 0) {
    reply.status = std::atoi(raw.c_str() + 9);
  }
  // The first blank line ends the headers, and the body starts 4 bytes after its beginning. The
  // body is kept as it came over the wire, with no transfer coding undone.
  if (auto end = raw.find("\r\n\r\n"); end != std::string::npos) {
    reply.body = raw.substr(end + 4);
  }
  return reply;
}

std::string percentEncode(const std::string& text) {
  std::string out;
  // The bytes are taken as unsigned because isalnum is undefined for negative values, which a
  // plain char may give for bytes above 127.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // Room for the percent sign, two hex digits and the closing zero. "{" is 0x7B and becomes
      // "%7B"; a space becomes "%20", not "+".
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

using Fields = std::vector<std::pair<std::string, std::string>>;

// Order and repeated names survive, as the fields are a list of pairs and not a map; the tests
// that give a token or game_id twice need that. The fields a=1 and b="x y" become "a=1&b=x%20y".
std::string urlEncoded(const Fields& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    out += (out.empty() ? "" : "&") + percentEncode(name) + "=" + percentEncode(value);
  }
  return out;
}

// The ways a user-acquisition post can arrive.
enum class Form {
  GameQuery,       // the game's own: fields in the query text, the record as a JSON body
  EmptyQueryForm,  // "/user-acquisition?" with a URL-encoded body
  UrlEncoded,      // "/user-acquisition" with a URL-encoded body
  Multipart,       // "/user-acquisition" with multipart/form-data
};

const char* formName(Form form) {
  switch (form) {
    case Form::GameQuery: return "game query";
    case Form::EmptyQueryForm: return "empty query, url-encoded";
    case Form::UrlEncoded: return "url-encoded";
    case Form::Multipart: return "multipart";
  }
  return "?";
}

// The order counts: the storing test posts in this order and then expects entry i of the listing
// to belong to form i.
const Form ALL_FORMS[] = {Form::GameQuery, Form::EmptyQueryForm, Form::UrlEncoded, Form::Multipart};

Fields goodFields() { return {{"game_id", GAME_ID}, {"token", TOKEN}}; }

// The install record as the game writes it.
std::string installRecord(const std::string& userId) {
  // rawData is a string that itself holds JSON text, not a nested object.
  return json{{"gameId", GAME_ID},  {"userId", userId},     {"network", "Organic"},
              {"campaign", ""},     {"adgroup", ""},        {"creative", ""},
              {"platform", "android"}, {"source", "Adjust"}, {"rawData", "{}"}}
      .dump();
}

// `record` travels as the body (game query) or as the field "game_user";
// none leaves it out.
Reply postRecord(int port, Form form, Fields fields, const std::optional<std::string>& record) {
  // In this form a record left out and an empty one look the same on the wire: both are an empty
  // JSON body. The other forms can tell them apart, as the field is either missing or present
  // without a value.
  if (form == Form::GameQuery) {
    return send(port, "POST", "/user-acquisition?" + urlEncoded(fields), "application/json", record.value_or(""));
  }
  // The fields were passed by value, so adding the record leaves the caller's list alone.
  if (record) {
    fields.emplace_back("game_user", *record);
  }
  if (form == Form::Multipart) {
    // Every part opens with two dashes and the boundary, and the last line adds two more dashes to
    // end the body. The values go in unescaped, so none of them may contain the boundary line.
    const std::string boundary = "----inkBoundary7MA4YWxk";
    std::string body;
    for (const auto& [name, value] : fields) {
      body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return send(port, "POST", "/user-acquisition", "multipart/form-data; boundary=" + boundary, body);
  }
  // These two forms send the same body and differ only in the trailing question mark.
  const std::string target = form == Form::EmptyQueryForm ? "/user-acquisition?" : "/user-acquisition";
  return send(port, "POST", target, "application/x-www-form-urlencoded", urlEncoded(fields));
}

// Wall-clock time rather than a steady clock, because it is compared with the time that another
// process puts in its records.
double wallSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// A file that cannot be opened gives an empty list, so a store that was never created counts as
// one without records.
std::vector<std::string> lines(const fs::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    out.push_back(line);
  }
  return out;
}

// The server is not started in a SetUp, because each test picks its own status, options and token.
// Every path lies under one temporary folder, which is declared before the server and so outlives
// the server object.
class DevServerTest : public ::testing::Test {
 protected:
  void startServer(std::optional<int> status = std::nullopt, std::vector<std::string> extraArgs = {},
                   std::string token = TOKEN) {
    // emplace destroys an earlier process object first, so a test may call this again for a second
    // run. The data folder stays the same, and the new run finds what the old one stored.
    server_.emplace(test::DevServerOptions{token, dataDir(), status, logFile(), std::move(extraArgs)});
    // A failed ASSERT returns only from this helper and not from the test that called it; gtest
    // also allows it only in functions returning void.
    ASSERT_TRUE(server_->start()) << server_->error();
  }
  int port() const { return server_->port(); }
  fs::path dataDir() const { return root_.path() / "data"; }
  fs::path logFile() const { return root_.path() / "devserver.log"; }
  fs::path storeFile() const { return dataDir() / "user_acquisition.jsonl"; }

  Reply post(Form form, const Fields& fields, const std::optional<std::string>& record) {
    return postRecord(port(), form, fields, record);
  }
  // Uses EXPECT throughout, since ASSERT cannot be used in a function that returns a value. A
  // reply that is not an object fails the check and is handed back as an empty list, so the caller
  // can go on.
  json received() {
    Reply reply = send(port(), "GET", "/user-acquisition/received");
    EXPECT_EQ(reply.status, 200);
    json doc = reply.document();
    EXPECT_TRUE(doc.is_object() && doc["data"].is_array()) << reply.body;
    return doc.is_object() ? doc["data"] : json::array();
  }
  Reply setStatus(const std::string& contentType, const std::string& body) {
    return send(port(), "POST", "/control/status", contentType, body);
  }
  int currentStatus() { return send(port(), "GET", "/control/status").document().value("status", -1); }
  // Looks at both the listing and the file, so a record that reached only one of them is noticed
  // too.
  void expectNothingStored() {
    EXPECT_TRUE(received().empty());
    EXPECT_TRUE(lines(storeFile()).empty());
  }

  test::TempDir root_{"ink-devserver"};
  std::optional<test::DevServerProcess> server_;
};

TEST_F(DevServerTest, StoresAnAcceptedPostInEveryFormAndListsIt) {
  startServer();
  // Taken before the first post and after the last one, these two times enclose every received_at
  // the server may give.
  const double before = wallSeconds();
  for (Form form : ALL_FORMS) {
    Reply reply = post(form, goodFields(), installRecord(formName(form)));
    EXPECT_EQ(reply.status, 200) << formName(form) << ": " << reply.body;
    // The default is the opposite of the wanted value, so a reply without "success" fails. Checks
    // of refusals use 1 as the default for the same reason.
    EXPECT_EQ(reply.document().value("success", 0), 1) << formName(form);
  }
  const double after = wallSeconds();

  json listed = received();
  // Both sizes are asserted before the loop, because it indexes the listing, the stored lines and
  // the list of forms with the same i.
  ASSERT_EQ(listed.size(), std::size(ALL_FORMS));
  std::vector<std::string> stored = lines(storeFile());
  ASSERT_EQ(stored.size(), std::size(ALL_FORMS));
  for (size_t i = 0; i < listed.size(); ++i) {
    SCOPED_TRACE(formName(ALL_FORMS[i]));
    const json& entry = listed[i];
    EXPECT_EQ(entry["game_id"], GAME_ID);
    EXPECT_EQ(entry["record"], json::parse(installRecord(formName(ALL_FORMS[i]))));
    ASSERT_TRUE(entry["received_at"].is_number());
    // A second of slack on each side allows for rounding in the server's time.
    EXPECT_GE(entry["received_at"].get<double>(), before - 1.0);
    EXPECT_LE(entry["received_at"].get<double>(), after + 1.0);
    EXPECT_EQ(json::parse(stored[i]), entry) << "the listing is what the file holds";
  }
}

TEST_F(DevServerTest, TheTokenReachesNoFileAndNoListing) {
  startServer();
  for (Form form : ALL_FORMS) {
    ASSERT_EQ(post(form, goodFields(), installRecord("u1")).status, 200) << formName(form);
  }
  // This wrong token contains the right one, so the scan below would also find a refused token
  // that was written to a file or the log.
  ASSERT_EQ(post(Form::GameQuery, {{"game_id", GAME_ID}, {"token", std::string(TOKEN) + "x"}}, installRecord("u2"))
                .status,
            403);
  EXPECT_EQ(received().dump().find(TOKEN), std::string::npos);
  // The server is stopped before the files are read, so nothing is still being written during the
  // scan.
  ASSERT_TRUE(server_->stop().clean());

  size_t scanned = 0;
  // Walks the whole temporary folder and not just the known files, so a copy in an unexpected file
  // is found as well.
  for (const auto& entry : fs::recursive_directory_iterator(root_.path())) {
    if (!entry.is_regular_file()) {
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.find(TOKEN), std::string::npos) << entry.path();
    ++scanned;
  }
  // Without a minimum count the test would also pass if the walk had found no files at all.
  EXPECT_GE(scanned, 2u) << "the store and the log were written";
}

TEST_F(DevServerTest, RefusesASenderWithoutTheAcceptedToken) {
  startServer();
  const std::string right = TOKEN;
  // The near misses guard against a loose comparison: one ignoring case, one accepting a prefix,
  // and one that stops at the end of the right token. A token given twice is refused even if both
  // values are right, so the server never has to choose between them.
  const std::vector<std::pair<const char*, Fields>> cases = {
      {"no token", {{"game_id", GAME_ID}}},
      {"empty token", {{"game_id", GAME_ID}, {"token", ""}}},
      {"another token", {{"game_id", GAME_ID}, {"token", "abcde"}}},
      {"other case", {{"game_id", GAME_ID}, {"token", "TKN-6B1E9F3A"}}},
      {"a prefix", {{"game_id", GAME_ID}, {"token", right.substr(0, right.size() - 1)}}},
      {"longer", {{"game_id", GAME_ID}, {"token", right + "0"}}},
      {"given twice", {{"game_id", GAME_ID}, {"token", right}, {"token", "abcde"}}},
      {"the right one twice", {{"game_id", GAME_ID}, {"token", right}, {"token", right}}},
  };
  // Each case goes out in all four forms, since the token travels in the query for one and in the
  // body for the others.
  for (const auto& [name, fields] : cases) {
    for (Form form : ALL_FORMS) {
      Reply reply = post(form, fields, installRecord("u"));
      EXPECT_EQ(reply.status, 403) << name << ", " << formName(form) << ": " << reply.body;
      EXPECT_EQ(reply.document().value("success", 1), 0) << name;
    }
  }
  expectNothingStored();
}

TEST_F(DevServerTest, RefusesAMissingOrMalformedRecord) {
  startServer();
  // The last two are valid JSON but not objects, so parsing alone is not enough to accept a
  // record.
  const std::vector<std::pair<const char*, std::optional<std::string>>> records = {
      {"not JSON", std::string(R"({"gameId":"ink_trail",)")},
      {"plain text", std::string("hello")},
      {"empty", std::string("")},
      {"absent", std::nullopt},
      {"a JSON array", std::string("[1,2]")},
      {"a JSON string", std::string(R"("text")")},
  };
  for (const auto& [name, record] : records) {
    for (Form form : ALL_FORMS) {
      Reply reply = post(form, goodFields(), record);
      EXPECT_EQ(reply.status, 400) << name << ", " << formName(form) << ": " << reply.body;
    }
  }
  // The token is right in each of these, so the 400 comes from game_id and not from the sender
  // check, which would answer 403.
  const std::vector<std::pair<const char*, Fields>> gameIds = {
      {"no game_id", {{"token", TOKEN}}},
      {"empty game_id", {{"game_id", ""}, {"token", TOKEN}}},
      {"game_id twice", {{"game_id", "a"}, {"game_id", "b"}, {"token", TOKEN}}},
      {"the same game_id twice", {{"game_id", GAME_ID}, {"game_id", GAME_ID}, {"token", TOKEN}}},
  };
  for (const auto& [name, fields] : gameIds) {
    for (Form form : ALL_FORMS) {
      EXPECT_EQ(post(form, fields, installRecord("u")).status, 400) << name << ", " << formName(form);
    }
  }
  expectNothingStored();
}

TEST_F(DevServerTest, AnswersTheStatusGivenOnTheCommandLineAndStoresNothingOutside2xx) {
  // 500 lies outside 2xx, so even a correct post must be answered with it and leave nothing
  // behind.
  startServer(500);
  Reply reply = post(Form::GameQuery, goodFields(), installRecord("u"));
  EXPECT_EQ(reply.status, 500);
  EXPECT_EQ(reply.document().value("success", 1), 0);
  EXPECT_EQ(reply.document().value("error_code", 0), 500);
  EXPECT_EQ(currentStatus(), 500);
  // The sender is still checked first.
  EXPECT_EQ(post(Form::GameQuery, {{"game_id", GAME_ID}, {"token", "abcde"}}, installRecord("u")).status, 403);
  expectNothingStored();
}

TEST_F(DevServerTest, ChangesItsAnswerAtRunTime) {
  startServer();
  // The change applies to the very next post, with no restart.
  ASSERT_EQ(setStatus("application/json", R"({"status":500})").status, 200);
  EXPECT_EQ(post(Form::GameQuery, goodFields(), installRecord("first")).status, 500);
  EXPECT_TRUE(received().empty());

  ASSERT_EQ(setStatus("application/x-www-form-urlencoded", "status=200").status, 200);
  EXPECT_EQ(post(Form::GameQuery, goodFields(), installRecord("second")).status, 200);
  // Only "second" is listed: the post answered with 500 was dropped, not kept back until the
  // status was good again.
  json listed = received();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["record"]["userId"], "second");

  // A JSON body sent with curl's default form type counts as JSON.
  ASSERT_EQ(setStatus("application/x-www-form-urlencoded", R"({"status":201})").status, 200);
  EXPECT_EQ(post(Form::UrlEncoded, goodFields(), installRecord("third")).status, 201);

  // 199 and 600 are just outside the accepted range, and 500.5 must not be cut to 500. 4294967496
  // is 2^32 + 200, so a conversion to 32 bits would turn it into an acceptable 200.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"application/json", R"({"status":199})"},        {"application/json", R"({"status":600})"},
      {"application/json", R"({"status":"500"})"},     {"application/json", R"({"status":500.5})"},
      {"application/json", R"({"status":4294967496})"}, {"application/json", R"({"code":500})"},
      {"application/x-www-form-urlencoded", "status=abc"}, {"application/x-www-form-urlencoded", "status="},
      {"", ""},
  };
  for (const auto& [type, body] : refused) {
    EXPECT_EQ(setStatus(type, body).status, 400) << body;
  }
  // The last accepted change set 201, and none of the refused ones may have touched it.
  EXPECT_EQ(currentStatus(), 201) << "a refused change keeps the status";
}

TEST_F(DevServerTest, AFieldInTheQueryAndAgainInTheBodyCountsTwice) {
  startServer();
  // This query alone already carries a correct game_id and token, so what each request adds is a
  // second copy of one of them.
  const std::string query = "/user-acquisition?" + urlEncoded(goodFields());
  // A second token fails the sender check with 403, although both copies are right. The next
  // request repeats game_id instead and gets 400, as a malformed post does.
  EXPECT_EQ(send(port(), "POST", query, "application/x-www-form-urlencoded",
                 urlEncoded({{"token", TOKEN}, {"game_user", installRecord("u")}}))
                .status,
            403);
  EXPECT_EQ(send(port(), "POST", query, "application/x-www-form-urlencoded",
                 urlEncoded({{"game_id", GAME_ID}, {"game_user", installRecord("u")}}))
                .status,
            400);
  // Names are compared decoded: "tok%65n" is "token" too.
  EXPECT_EQ(send(port(), "POST", query + "&tok%65n=" + TOKEN, "application/json", installRecord("u")).status, 403);
  expectNothingStored();
}

TEST_F(DevServerTest, SurvivesADeepRecordAndListsWhatItKept) {
  startServer();
  // One record before and one after the deep ones show that the server still accepts posts and
  // that its listing still works.
  ASSERT_EQ(post(Form::GameQuery, goodFields(), installRecord("before")).status, 200);
  // The first text is an array 100000 levels deep, the second an object holding one 50000 levels
  // deep. The second matters because an array would be refused as a record at any depth.
  for (const std::string& deep : {std::string(100000, '[') + std::string(100000, ']'),
                                  "{\"a\":" + std::string(50000, '[') + std::string(50000, ']') + "}"}) {
    for (Form form : ALL_FORMS) {
      Reply reply = post(form, goodFields(), deep);
      // httplib refuses URL-encoded bodies above 8 KiB itself.
      if (form == Form::UrlEncoded || form == Form::EmptyQueryForm) {
        EXPECT_EQ(reply.status, 413) << formName(form);
        continue;
      }
      // Only the start of the reply goes into the failure message, in case the server echoes a
      // long text.
      EXPECT_EQ(reply.status, 400) << formName(form) << ": " << reply.body.substr(0, 200);
      // The wording tells a refusal for depth from the other reasons for a 400, such as text that
      // is not JSON.
      EXPECT_NE(reply.body.find("nested deeper than"), std::string::npos) << reply.body.substr(0, 200);
    }
  }
  EXPECT_EQ(post(Form::GameQuery, goodFields(), installRecord("after")).status, 200);
  ASSERT_EQ(received().size(), 2u);
  EXPECT_TRUE(server_->running());
}

// Clients that open a connection and send a header line now and then hold
// a worker each; more of them than httplib's default pool must not starve
// a client that sends its request at once.
TEST_F(DevServerTest, SlowClientsDoNotStarveOthers) {
  startServer();
  // These connections stay open until the timed request is over; closing one earlier would free
  // its worker and weaken the test.
  std::vector<int> slow;
  for (int i = 0; i < 30; ++i) {
    // The listen queue is short (5): connecting faster than the server
    // accepts only makes the kernel retry the connects a second later.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    int fd = connectTo("127.0.0.1", port());
    ASSERT_GE(fd, 0);
    // No blank line ends these headers, so the server has to keep waiting for the rest of the
    // request.
    const std::string start = "POST /user-acquisition HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    ASSERT_EQ(::send(fd, start.data(), start.size(), MSG_NOSIGNAL), static_cast<ssize_t>(start.size()));
    slow.push_back(fd);
  }
  // A steady clock, so a change of the system time cannot distort the measurement.
  const auto before = std::chrono::steady_clock::now();
  Reply reply = send(port(), "GET", "/control/status");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  // Closed before the checks, as the connections have done their part once the time is taken.
  for (int fd : slow) ::close(fd);

  EXPECT_EQ(reply.status, 200);
  EXPECT_LT(seconds, 3.0) << "answered while 30 slow clients are connected";
}

TEST_F(DevServerTest, ReportsARecordItCouldNotStore) {
  startServer();
  fs::remove_all(dataDir());
  // A plain file now stands where the data folder was, so no store can be opened below it. This
  // stops root as well, which taking away write permission would not.
  test::writeFile(dataDir(), "not a folder");
  Reply reply = post(Form::GameQuery, goodFields(), installRecord("u"));
  // No status was asked for at the start, so this 500 reports the failed write and is not a
  // configured answer.
  EXPECT_EQ(reply.status, 500) << reply.body;
  EXPECT_EQ(reply.document().value("success", 1), 0);

  // The folder comes back while the server keeps running, so the next post succeeds only if the
  // store is opened anew.
  fs::remove(dataDir());
  fs::create_directories(dataDir());
  EXPECT_EQ(post(Form::GameQuery, goodFields(), installRecord("u")).status, 200);
  // Just the second post is listed; the one that could not be written must not linger in memory.
  EXPECT_EQ(received().size(), 1u);
}

TEST_F(DevServerTest, ListensOnLoopbackOnly) {
  startServer();
  EXPECT_TRUE(canConnect("127.0.0.1", port()));

  // Every listening socket on the port is bound to 127.0.0.1 (0100007F), none to IPv6.
  int listeners = 0;
  // These Linux tables list the TCP sockets over IPv4 and IPv6, one per line after a header.
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      // Only the first four columns are needed. The local one is address and port in hex, so
      // "0100007F:1F90" stands for port 8080 on 127.0.0.1.
      fields >> slot >> local >> remote >> state;
      auto colon = local.rfind(':');
      // "0A" is the kernel's code for a listening socket; connections left over from other
      // requests on the port have other states and are passed over.
      if (state != "0A" || colon == std::string::npos ||
          std::stoi(local.substr(colon + 1), nullptr, 16) != port()) {
        continue;
      }
      ++listeners;
      EXPECT_EQ(std::string(table), "/proc/net/tcp") << line;
      EXPECT_EQ(local.substr(0, colon), "0100007F") << line;
    }
  }
  // Asking for exactly one also proves that the loop found the server's socket and did not pass
  // for lack of matches.
  EXPECT_EQ(listeners, 1);

  // 127.0.0.2 reaches a socket bound to every address but not this one.
  int any = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(any, 0);
  // The port is left at zero, so bind picks a free one and getsockname then tells which it was.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(any, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(any, 1), 0);
  ASSERT_EQ(::getsockname(any, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  // This socket never calls accept; the kernel completes the connection from the listen queue by
  // itself.
  const bool otherLoopbackWorks = canConnect("127.0.0.2", ntohs(addr.sin_port));
  ::close(any);
  if (otherLoopbackWorks) {
    EXPECT_FALSE(canConnect("127.0.0.2", port()));
  }
}

TEST_F(DevServerTest, LogsOneLinePerRequestWithoutQueryOrBody) {
  startServer();
  // The posts cover an accepted one, a wrong token and a broken record, so requests that fail are
  // shown to be logged too.
  post(Form::GameQuery, goodFields(), installRecord("u"));
  post(Form::GameQuery, {{"game_id", GAME_ID}, {"token", "abcde"}}, installRecord("u"));
  post(Form::UrlEncoded, goodFields(), std::string("{oops"));
  send(port(), "GET", "/user-acquisition/received");
  // Decoded, "%0A" would be a line break and the rest would look like a log line of its own. The
  // expected line keeps the path encoded.
  send(port(), "GET", "/no/such/route%0Aforged%20200");
  // The log is read only after the server has ended, so all its lines are there.
  ASSERT_TRUE(server_->stop().clean());

  std::vector<std::string> requests;
  for (const std::string& line : lines(logFile())) {
    // The log may hold other lines than requests; only those starting with one of the two methods
    // used here are compared.
    if (line.rfind("GET ", 0) == 0 || line.rfind("POST ", 0) == 0) {
      requests.push_back(line);
    }
  }
  std::sort(requests.begin(), requests.end());  // workers may log out of order
  // Must be kept in sorted order, as it is compared with the sorted log. Equality also rules out
  // extra lines and any trace of a query, such as the one each game-style post carries.
  const std::vector<std::string> expected = {
      "GET /no/such/route%0Aforged%20200 404",
      "GET /user-acquisition/received 200",
      "POST /user-acquisition 200",
      "POST /user-acquisition 400",
      "POST /user-acquisition 403",
  };
  EXPECT_EQ(requests, expected);
}

TEST_F(DevServerTest, StopsCleanlyAndKeepsWhatItStored) {
  startServer();
  ASSERT_EQ(post(Form::GameQuery, goodFields(), installRecord("kept")).status, 200);
  // Noted before the stop, because the second run may listen on another port.
  const int oldPort = port();
  test::DevServerExit exit = server_->stop();
  EXPECT_TRUE(exit.clean()) << exit.describe();
  EXPECT_FALSE(server_->running());
  // The port must no longer answer, so no other process is still listening there.
  EXPECT_FALSE(canConnect("127.0.0.1", oldPort));

  // A new run lists what the earlier one stored.
  startServer();
  json listed = received();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["record"]["userId"], "kept");
}

TEST_F(DevServerTest, ReadsTheTokenFromAFile) {
  // The line break at the end of the file is not part of the token: the bare text is accepted, and
  // the same text sent with a line break is refused.
  test::writeFile(root_.path() / "token.txt", "from-file-42\n");
  startServer(std::nullopt, {"--token-file", (root_.path() / "token.txt").string()}, "");
  EXPECT_EQ(post(Form::GameQuery, {{"game_id", GAME_ID}, {"token", "from-file-42"}}, installRecord("u")).status, 200);
  EXPECT_EQ(post(Form::GameQuery, {{"game_id", GAME_ID}, {"token", "from-file-42\n"}}, installRecord("u")).status,
            403);
}

TEST_F(DevServerTest, RefusesToStartOnABadCommandLine) {
  // Each entry is one way to get the command line wrong; where the fault is not the token itself,
  // a good token is given so that it cannot be the reason for the refusal.
  const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
      {"no token", {}},
      {"empty token", {"--token", ""}},
      {"missing token file", {"--token-file", (root_.path() / "absent").string()}},
      {"status below 200", {"--token", TOKEN, "--status", "42"}},
      {"status not a number", {"--token", TOKEN, "--status", "ok"}},
      {"port out of range", {"--token", TOKEN, "--port", "70000"}},
      {"unknown option", {"--token", TOKEN, "--bind", "0.0.0.0"}},
  };
  for (const auto& [name, args] : cases) {
    test::DevServerProcess server({"", dataDir(), std::nullopt, logFile(), args});
    EXPECT_FALSE(server.start()) << name;
    // Requires a normal exit with code 2. A crash also makes start() fail, but it must not pass
    // for an orderly refusal.
    EXPECT_TRUE(server.lastExit().exited && server.lastExit().code == 2) << name << ": " << server.error();
  }
}

}  // namespace
