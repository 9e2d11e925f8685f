#pragma once
// The development server: plain HTTP on 127.0.0.1 only, standing in for the
// game's back-end services while developing and in integration tests.
//
//   DevServer server(options);   // makes the data folder; throws std::runtime_error
//   int port = server.bind();    // 127.0.0.1:<port>; -1 when the port is taken
//   server.run();                // serves until stop(), on the calling thread
//   server.stop();               // from another thread (a signal watcher)
//
// Requests are served on a pool of worker threads, one request per
// connection, each within a deadline (bounded_server.h). One line per request goes
// to standard error once it is answered: method, path (without the query
// text) and status; never query values, headers or bodies.

#include <httplib.h>

#include <atomic>
#include <memory>

#include "tools/devserver/bounded_server.h"
#include "tools/devserver/control.h"
#include "tools/devserver/data_service.h"
#include "tools/devserver/options.h"
#include "tools/devserver/route_table.h"
#include "tools/devserver/user_acquisition.h"

namespace ink::devserver {

class DevServer {
 public:
  static constexpr const char* HOST = "127.0.0.1";

  explicit DevServer(const ServerOptions& options);
  ~DevServer();
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  // Binds the listening socket; answers the port, or -1 on failure. Once.
  int bind();
  // Serves until stop(); answers false when serving could not start.
  // Call once, after bind().
  bool run();
  // Makes run() return (at once when it has not started yet). Any thread,
  // any number of times; waits until run() has let go of the socket when
  // run() is under way.
  void stop();

  const RouteTable& routes() const { return routes_; }

 private:
  ServerOptions options_;
  AnswerStatus userAcquisitionStatus_;
  std::unique_ptr<UserAcquisitionEndpoint> userAcquisition_;
  std::unique_ptr<DataServiceEndpoint> dataService_;
  RouteTable routes_;
  BoundedServer http_;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> running_{false};
};

}  // namespace ink::devserver
