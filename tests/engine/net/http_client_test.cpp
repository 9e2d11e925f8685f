/*
 * Checks the HTTP client against real servers on the local host. The client does its work away
 * from the test and puts completions into a queue, and callbacks run only when the test drains
 * that queue, on the draining thread. The tests therefore send, wait for a completion to be queued
 * or delivered, and then look at the response. A gate holds handlers of the slow route open so
 * that requests can be caught in flight for time-out, cancel and destruction. Transport failures
 * also arrive as queued responses, with error text and status 0 where no reply came.
 */
#include "engine/net/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/main_thread_queue.h"
#include "tests/engine/net/net_test_support.h"

namespace engine {
namespace {

using nettest::drainUntil;
using nettest::Gate;
using nettest::RawServer;
using nettest::RefusingPort;
using nettest::ServerThread;
using nettest::waitUntilQueued;

// The handlers keep references to gate and hits, so both must outlive the returned server. Only
// /hello, /echo and /fail raise hits; a zero count says nothing about the other routes.
std::unique_ptr<httplib::Server> makeRoutes(Gate& gate, std::atomic<int>& hits) {
  auto server = std::make_unique<httplib::Server>();
  server->Get("/hello", [&hits](const httplib::Request& req, httplib::Response& res) {
    ++hits;
    res.set_header("X-Echo", req.get_header_value("X-Probe"));
    res.set_content("hello ink", "text/plain");
  });
  // Returns the body as the reply and the method and content type as headers, so a test can see
  // what really reached the server.
  auto echo = [&hits](const httplib::Request& req, httplib::Response& res) {
    ++hits;
    res.set_header("X-Method", req.method);
    res.set_header("X-Content-Type", req.get_header_value("Content-Type"));
    res.set_content(req.body, "application/octet-stream");
  };
  server->Post("/echo", echo);
  server->Put("/echo", echo);
  server->Patch("/echo", echo);
  server->Delete("/echo", echo);
  server->Get("/fail", [&hits](const httplib::Request&, httplib::Response& res) {
    ++hits;
    res.status = 500;
    res.set_content("boom", "text/plain");
  });
  server->Get("/slow", [&gate](const httplib::Request&, httplib::Response& res) {
    // Blocks this handler until the gate opens, which leaves the request in flight for as long as
    // a test needs.
    gate.pass();
    res.set_content("late", "text/plain");
  });
  server->Get(R"(/n/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("n=" + std::string(req.matches[1]), "text/plain");
  });
  return server;
}

// Member order matters: gate and hits are declared before the server whose handlers use them, and
// so are destroyed after it.
class HttpClientTest : public ::testing::Test {
 protected:
  ~HttpClientTest() override {
    // The client goes first, while the handlers are still held, and only then is the gate opened;
    // the members are destroyed after this body.
    client.reset();
    gate.open();  // lets held handlers finish so the server can stop
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(server.port()) + path;
  }
  static HttpRequest get(std::string target) {
    HttpRequest request;
    request.url = std::move(target);
    return request;
  }
  // Sends and drains until the answer is in.
  HttpResponse fetch(HttpRequest request) {
    std::optional<HttpResponse> out;
    client->send(std::move(request), [&](HttpResponse r) { out = std::move(r); });
    // Draining happens on the calling thread, so fetch must not be called from inside a queued
    // callback's wait for another answer.
    EXPECT_TRUE(drainUntil(*queue, [&] { return out.has_value(); })) << "no answer";
    // Without an answer the test gets a default response and goes on, with the failure already
    // recorded above.
    return out.value_or(HttpResponse{});
  }

  // Shared with the client and kept by the fixture, so tests can go on draining after the client
  // is destroyed.
  std::shared_ptr<MainThreadQueue> queue = std::make_shared<MainThreadQueue>();
  Gate gate;
  std::atomic<int> hits{0};
  ServerThread server{makeRoutes(gate, hits)};
  std::unique_ptr<HttpClient> client = std::make_unique<HttpClient>(queue);
};

TEST_F(HttpClientTest, OkReplyArrivesThroughTheQueueOnTheDrainingThread) {
  HttpRequest request = get(url("/hello"));
  request.headers = {{"X-Probe", "ink-42"}};
  std::optional<HttpResponse> out;
  std::thread::id ranOn;
  client->send(std::move(request), [&](HttpResponse r) {
    ranOn = std::this_thread::get_id();
    out = std::move(r);
  });
  // Waits without draining, so a callback that has run by now must have run in the wrong place.
  ASSERT_TRUE(waitUntilQueued(*queue));
  EXPECT_FALSE(out) << "callback ran outside drain()";
  EXPECT_EQ(client->pendingCount(), 1u) << "a queued completion is still pending";
  ASSERT_TRUE(drainUntil(*queue, [&] { return out.has_value(); }));

  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_TRUE(out->ok()) << out->error;
  EXPECT_EQ(out->status, 200);
  EXPECT_EQ(out->body, "hello ink");
  EXPECT_FALSE(out->timedOut);
  // Sent as X-Echo and read as x-echo: header lookup ignores case.
  EXPECT_EQ(out->header("x-echo"), "ink-42");
  EXPECT_EQ(out->header("Content-Type"), "text/plain");
  EXPECT_FALSE(out->hasHeader("X-Not-There"));
  EXPECT_EQ(client->pendingCount(), 0u);
}

TEST_F(HttpClientTest, BodyArrivesIntactForEveryMethod) {
  std::string binary;
  // 31 is odd, so i * 31 % 256 passes through all 256 byte values before it repeats; i = 9, for
  // example, gives 279 - 256 = 23.
  for (int i = 0; i < 70'000; ++i) binary.push_back(static_cast<char>(i * 31 % 256));  // NULs included
  struct Case {
    std::string method;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"POST", binary}, {"POST", ""}, {"PUT", "put body"}, {"PATCH", "{\"a\":1}"}, {"DELETE", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " with " + std::to_string(c.body.size()) + " bytes");
    HttpRequest request = get(url("/echo"));
    request.method = c.method;
    request.body = c.body;
    request.headers = {{"Content-Type", "application/x-ink"}};
    HttpResponse r = fetch(std::move(request));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.header("X-Method"), c.method);
    EXPECT_EQ(r.header("X-Content-Type"), "application/x-ink");
    // Compares inside EXPECT_TRUE so that a mismatch prints a size and not 70,000 raw bytes.
    EXPECT_TRUE(r.body == c.body) << "body differs, got " << r.body.size() << " bytes";
  }
}

TEST_F(HttpClientTest, RepliesBeyondTheBodyBoundAreAborted) {
  std::string big(300'000, 'x');
  struct Case {
    size_t bound;
    bool ok;
  };
  // A bound of 0 means no bound. Otherwise the bound is inclusive: 300,000 bytes pass at 300,000
  // and fail at 299,999.
  for (const Case c : {Case{0, true}, Case{big.size(), true}, Case{big.size() - 1, false}, Case{1000, false}}) {
    SCOPED_TRACE("bound " + std::to_string(c.bound));
    HttpRequest request = get(url("/echo"));
    request.method = "POST";
    request.body = big;
    request.headers = {{"Content-Type", "application/x-ink"}};  // not a form: the server takes it whole
    request.maxBodyBytes = c.bound;
    HttpResponse r = fetch(std::move(request));
    EXPECT_EQ(r.ok(), c.ok) << r.error;
    if (c.ok) {
      EXPECT_EQ(r.body.size(), big.size());
    } else {
      EXPECT_NE(r.error.find("reply larger than " + std::to_string(c.bound) + " bytes"), std::string::npos) << r.error;
      // An aborted reply may hold a part of the body, but not more than the bound.
      EXPECT_LE(r.body.size(), c.bound);
    }
  }
}

TEST_F(HttpClientTest, Http500IsATransportSuccess) {
  HttpResponse r = fetch(get(url("/fail")));
  // ok() speaks only of the transport: a complete reply with status 500 is still ok, and callers
  // have to check the status themselves.
  EXPECT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.body, "boom");
}

TEST_F(HttpClientTest, SilentServerTimesOut) {
  HttpRequest request = get(url("/slow"));
  request.timeoutSeconds = 0.3;  // the handler holds far longer (until the test ends)
  HttpResponse r = fetch(std::move(request));
  EXPECT_TRUE(r.timedOut);
  EXPECT_FALSE(r.ok());
  // No status line came, so the status stays 0.
  EXPECT_EQ(r.status, 0);
}

TEST_F(HttpClientTest, RefusedConnectionIsAnError) {
  RefusingPort refusing;
  HttpResponse r = fetch(get("http://127.0.0.1:" + std::to_string(refusing.port()) + "/"));
  EXPECT_FALSE(r.ok());
  // A refusal must be distinguishable from a time-out, though both leave status 0.
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 0);
}

TEST_F(HttpClientTest, MalformedRepliesAreErrors) {
  // The second reply promises 100 bytes and sends 9, so the early close must count as an error in
  // spite of its valid 200 status line.
  const std::vector<std::pair<std::string, std::string>> replies = {
      {"garbage", "this is not HTTP at all\r\n\r\n"},
      {"body shorter than Content-Length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this"},
      {"broken status line", "HTTP/1.1 OK\r\n\r\n"},
      {"closed without a byte", ""},
  };
  for (const auto& [name, reply] : replies) {
    SCOPED_TRACE(name);
    RawServer raw(reply);
    HttpResponse r = fetch(get("http://127.0.0.1:" + std::to_string(raw.port()) + "/"));
    // Only ok() is checked, not the status, because a reply cut short can already have delivered
    // one.
    EXPECT_FALSE(r.ok()) << "status " << r.status << ", body " << r.body;
    EXPECT_FALSE(r.timedOut);
  }
}

TEST_F(HttpClientTest, InvalidRequestsFailThroughTheQueue) {
  struct Case {
    std::string name;
    HttpRequest request;
  };
  // Starts from a valid request and applies one change, so that change alone can be the reason for
  // a failure.
  auto with = [&](auto change) {
    HttpRequest request = get(url("/hello"));
    change(request);
    return request;
  };
  // A line break inside a header value would end that header and begin another, so the value has
  // to be refused. NaN compares false with every number, so a plain test for values at or below
  // zero would let it through.
  const std::vector<Case> cases = {
      {"method with a space", with([](HttpRequest& r) { r.method = "GE T"; })},
      {"empty method", with([](HttpRequest& r) { r.method.clear(); })},
      {"header value with CRLF", with([](HttpRequest& r) { r.headers = {{"X-A", "1\r\nX-Injected: 1"}}; })},
      {"header name with colon", with([](HttpRequest& r) { r.headers = {{"X:A", "1"}}; })},
      {"zero time-out", with([](HttpRequest& r) { r.timeoutSeconds = 0; })},
      {"NaN time-out", with([](HttpRequest& r) { r.timeoutSeconds = std::nan(""); })},
      {"file URL", with([](HttpRequest& r) { r.url = "file:///etc/hostname"; })},
      {"empty URL", with([](HttpRequest& r) { r.url.clear(); })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpResponse r = fetch(c.request);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
  }
  // The changed requests that keep the /hello address would have raised this count had they been
  // sent.
  EXPECT_EQ(hits.load(), 0);
}

TEST_F(HttpClientTest, OfflineSwitchFailsNewRequestsThroughTheQueue) {
  client->setReachable(false);
  EXPECT_FALSE(client->reachable());
  std::optional<HttpResponse> out;
  // The failure is known at once but still goes through the queue, so callers can rely on the
  // callback not running inside send().
  client->send(get(url("/hello")), [&](HttpResponse r) { out = std::move(r); });
  EXPECT_FALSE(out) << "offline failure delivered inside send()";
  EXPECT_EQ(client->pendingCount(), 1u);
  ASSERT_TRUE(drainUntil(*queue, [&] { return out.has_value(); }));
  EXPECT_NE(out->error.find("network unreachable"), std::string::npos) << out->error;
  EXPECT_EQ(out->status, 0);
  EXPECT_EQ(hits.load(), 0);

  // Switching back affects the next request; the client needs no restart.
  client->setReachable(true);
  HttpResponse back = fetch(get(url("/hello")));
  EXPECT_TRUE(back.ok()) << back.error;
  EXPECT_EQ(back.status, 200);
}

TEST_F(HttpClientTest, CancelledCallbackNeverRuns) {
  int ran = 0;
  // One in flight (held by the server), one already completed and waiting
  // in the queue, one failed offline and waiting in the queue.
  HttpRequestId held = client->send(get(url("/slow")), [&](HttpResponse) { ++ran; });
  // Makes sure the first request has reached its handler and is truly in flight before the others
  // are sent.
  ASSERT_TRUE(gate.waitForArrivals(1));
  HttpRequestId done = client->send(get(url("/hello")), [&](HttpResponse) { ++ran; });
  // The held request cannot complete, so what is queued here must belong to the second one.
  ASSERT_TRUE(waitUntilQueued(*queue));
  client->setReachable(false);
  HttpRequestId offline = client->send(get(url("/hello")), [&](HttpResponse) { ++ran; });
  // The offline request keeps its failure: its outcome was settled when it was sent, and it still
  // counts among the three pending.
  client->setReachable(true);

  EXPECT_EQ(client->pendingCount(), 3u);
  EXPECT_TRUE(client->cancel(held));
  EXPECT_TRUE(client->cancel(done));
  EXPECT_TRUE(client->cancel(offline));
  // A cancel removes the request, so repeating it finds nothing; 0 does not name a pending request
  // either.
  EXPECT_FALSE(client->cancel(held)) << "second cancel";
  EXPECT_FALSE(client->cancel(0));
  EXPECT_EQ(client->pendingCount(), 0u);
  gate.open();

  // A later request completes; the cancelled ones stay silent.
  HttpResponse after = fetch(get(url("/hello")));
  EXPECT_EQ(after.status, 200);
  // One more drain gives a late completion of the cancelled requests its chance to show up in ran.
  queue->drain();
  EXPECT_EQ(ran, 0);
}

TEST_F(HttpClientTest, CancelAfterDeliveryAnswersFalse) {
  std::optional<HttpResponse> out;
  HttpRequestId id = client->send(get(url("/hello")), [&](HttpResponse r) { out = std::move(r); });
  ASSERT_TRUE(drainUntil(*queue, [&] { return out.has_value(); }));
  // Delivery removes the id, so a late cancel is harmless and reports that there was nothing to
  // stop.
  EXPECT_FALSE(client->cancel(id));
}

TEST_F(HttpClientTest, DestroyingTheClientSilencesEveryRequest) {
  // Each callback holds a copy of this pointer, so its use count shows whether the client or the
  // queue still keeps a callback.
  auto ran = std::make_shared<int>(0);
  for (int i = 0; i < 3; ++i) client->send(get(url("/slow")), [ran](HttpResponse) { ++*ran; });
  ASSERT_TRUE(gate.waitForArrivals(3));
  // Adds a completion that waits in the queue to the three requests held at the server, so
  // destruction meets both states.
  client->send(get(url("/hello")), [ran](HttpResponse) { ++*ran; });
  ASSERT_TRUE(waitUntilQueued(*queue));

  client.reset();  // returns with the server still holding three requests
  EXPECT_EQ(ran.use_count(), 1) << "the client kept callbacks alive after destruction";
  gate.open();
  // Entries left in the queue must do nothing, as the client they came from is gone.
  queue->drain();  // the queue outlives the client
  EXPECT_EQ(*ran, 0);
}

TEST_F(HttpClientTest, CallbackMayDestroyTheClient) {
  int ran = 0;
  auto destroyIt = [&](HttpResponse) {
    ++ran;
    // Destroys the client from within its own delivery, so delivery code must not touch the client
    // after the callback returns.
    client.reset();
  };
  client->send(get(url("/hello")), destroyIt);
  client->send(get(url("/hello")), destroyIt);
  ASSERT_TRUE(drainUntil(*queue, [&] { return ran > 0; }));
  // The second answer may already be queued when the first callback runs; it must be dropped,
  // which keeps ran at 1.
  queue->drain();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(client, nullptr);
}

TEST_F(HttpClientTest, ManyConcurrentRequestsEachAnswerOnce) {
  constexpr int kRequests = 64;
  // Collects a list per request, so a repeated answer shows as a size of 2 where a single slot
  // would hide it.
  std::map<int, std::vector<HttpResponse>> answers;
  for (int i = 0; i < kRequests; ++i) {
    client->send(get(url("/n/" + std::to_string(i))), [&answers, i](HttpResponse r) {
      answers[i].push_back(std::move(r));
    });
  }
  EXPECT_EQ(client->pendingCount(), size_t{kRequests});
  ASSERT_TRUE(drainUntil(*queue, [&] { return client->pendingCount() == 0; }));
  // Nothing is pending by now, so a callback that ran here would be a second delivery.
  queue->drain();
  ASSERT_EQ(answers.size(), size_t{kRequests});
  for (const auto& [i, list] : answers) {
    ASSERT_EQ(list.size(), 1u) << "request " << i;
    EXPECT_TRUE(list[0].ok()) << list[0].error;
    // The number in the body ties an answer to its own request and shows that replies are not
    // mixed up.
    EXPECT_EQ(list[0].body, "n=" + std::to_string(i));
  }
}

TEST_F(HttpClientTest, SendFromAnotherThreadStillDeliversOnTheDrainingThread) {
  std::optional<HttpResponse> out;
  std::thread::id ranOn;
  std::thread sender([&] {
    client->send(get(url("/hello")), [&](HttpResponse r) {
      ranOn = std::this_thread::get_id();
      out = std::move(r);
    });
  });
  // The sending thread has ended before anything is drained, so delivery cannot depend on it.
  sender.join();
  ASSERT_TRUE(drainUntil(*queue, [&] { return out.has_value(); }));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(out->status, 200);
}

}  // namespace
}  // namespace engine
