#pragma once
// httplib::Server with bounds on what one client can hold.
//
// httplib serves each connection on a worker of a small pool, waiting up to
// its read timeout for every next byte: a client that sends a header line a
// second keeps its worker for as long as it likes, and a handful of them
// starve every other client. This server
//   - serves on WORKERS threads,
//   - gives each connection one request (it answers "Connection: close"),
//   - drops a connection whose request has not fully arrived REQUEST_SECONDS
//     after it was accepted, or that sends nothing for IDLE_SECONDS,
//   - drops a reader that takes no bytes of the answer for IDLE_SECONDS.

#include <httplib.h>

#include <chrono>

namespace ink::devserver {

class BoundedServer : public httplib::Server {
 public:
  static constexpr int WORKERS = 64;
  static constexpr int REQUEST_SECONDS = 10;
  static constexpr int IDLE_SECONDS = 5;

  BoundedServer();

 private:
  // httplib's per-connection loop, replaced by one request on a stream
  // with a deadline.
  bool process_and_close_socket(socket_t sock) override;
};

}  // namespace ink::devserver
