#pragma once
// HTTP client on libcurl: transfers run on a worker thread, completions run
// on the main thread.
//
//   auto client = std::make_unique<HttpClient>(engine.mainThreadQueue());
//   HttpRequest req;
//   req.url = "https://api.example.com/scores";
//   req.method = "POST";
//   req.headers = {{"Content-Type", "application/json"}};
//   req.body = payload;
//   client->send(std::move(req), [](HttpResponse r) {
//     if (!r.error.empty()) { /* transport failure (offline, time-out, TLS...) */ }
//     else if (r.status == 200) { /* use r.body */ }
//   });
//
// Threading and lifecycle:
// - One worker thread per client owns a libcurl multi handle and every easy
//   handle; nothing curl-side is shared between threads.
// - Each completion is posted to the MainThreadQueue given at construction,
//   so a callback runs only inside MainThreadQueue::drain(), on the draining
//   thread, and never on the worker. Each callback runs at most once.
// - send(), cancel(), pendingCount(), setReachable() and reachable() may be
//   called from any thread (the game calls them on the main thread), also
//   from inside a callback.
// - Construct and destroy the client on the thread that drains the queue.
//   Destroying it cancels every request (their callbacks never run, even
//   when their completion is already sitting in the queue, which may outlive
//   the client), aborts the transfers and joins the worker. The callbacks
//   themselves are destroyed on the destroying thread, never on the worker.
//   Destroying the client from inside one of its own callbacks is allowed.
//
// Cancel: cancel(id) drops the callback, which then never runs; the transfer
// is aborted on the worker soon after.
//
// Offline switch: while setReachable(false) is in force, every new request
// fails at once with an error text containing "network unreachable"; the
// failure is delivered through the queue like any completion (never inside
// send()). Requests already in flight are left to finish.
//
// Connections: at most 6 at a time to one host (keep-alive connections are
// reused; HTTPS may multiplex over HTTP/2). Further requests to that host
// wait inside the client, and their time-out runs while they wait.
//
// Security: TLS peer and host verification are always on. The system CA
// store is used unless HttpClientOptions::caBundlePath names a PEM bundle
// (used by tests against a self-signed local server). Only http:// and
// https:// URLs are accepted. Redirects are not followed: a 3xx arrives as
// the response.
//
// libcurl's global state is set up once per process, on first construction
// of a client, in a thread-safe way.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class MainThreadQueue;

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  // Any method token ("GET", "POST", "PUT", "DELETE", "PATCH", ...), sent as
  // written (methods are case-sensitive). "HEAD" asks for no body.
  std::string method = "GET";
  std::string url;
  // Sent in order. An empty value sends the header with an empty value.
  // Names and values must not contain CR or LF; names must not contain ':'.
  // Set Content-Type yourself when sending a body (curl's default for a body
  // is application/x-www-form-urlencoded).
  HttpHeaders headers;
  // Bytes, sent as-is (binary safe). A POST always sends it, even empty.
  std::string body;
  // Total time for the whole transfer, connect included, in seconds. Must
  // be positive and finite, otherwise the request fails at once.
  double timeoutSeconds = 30.0;
  // The most bytes of response body taken (after content decoding); a reply
  // that grows beyond it is aborted and fails with an error text saying so.
  // 0: no bound (only for peers that are trusted to answer small replies).
  size_t maxBodyBytes = 0;
};

struct HttpResponse {
  // HTTP status of the final response, 0 when none arrived.
  long status = 0;
  // Empty when the transfer succeeded at the transport level (an HTTP 500 is
  // a success with status 500). When set, body and headers hold whatever
  // arrived before the failure and may be incomplete.
  std::string error;
  // True when the transfer ran out of its time-out (error is set too).
  bool timedOut = false;
  // Content-encoding (gzip, deflate...) already removed.
  std::string body;
  // Headers of the final response, in arrival order, names as sent.
  HttpHeaders headers;

  bool ok() const { return error.empty(); }
  // Value of the first header with that name (case-insensitive), empty when
  // there is none.
  std::string_view header(std::string_view name) const;
  bool hasHeader(std::string_view name) const;
};

struct HttpClientOptions {
  // PEM file of trusted CA certificates used instead of the system store.
  std::string caBundlePath;
  // Sent as User-Agent unless a request sets its own.
  std::string userAgent = "InkTrail/0.1";
};

// 0 is never a request id.
using HttpRequestId = uint64_t;

class HttpClient {
 public:
  // Receives the response by value; the body is moved in, never copied.
  using Callback = std::function<void(HttpResponse)>;

  // The queue must not be null. Throws std::runtime_error when libcurl
  // cannot be set up.
  explicit HttpClient(std::shared_ptr<MainThreadQueue> queue, HttpClientOptions options = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a request; the callback (may be empty) runs once, later, inside
  // a drain of the queue. Invalid requests and requests made while offline
  // fail through the queue too.
  HttpRequestId send(HttpRequest request, Callback callback);

  // Drops the request's callback (it will not run) and aborts its transfer.
  // Answers false when the id is unknown, already delivered or cancelled.
  bool cancel(HttpRequestId id);

  // Requests whose callback has neither run nor been cancelled (a completion
  // waiting in the queue still counts).
  size_t pendingCount() const;

  // The offline switch (on = reachable, the default).
  void setReachable(bool reachable);
  bool reachable() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
