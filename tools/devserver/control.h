#pragma once
// Run-time control of the development server, for tests and development:
//
//   GET  /control/status   {"success":1,"status":N}: the status answered to
//                          accepted user-acquisition posts.
//   POST /control/status   sets it; the new status comes as the JSON body
//                          {"status":N} or as the form or query field
//                          status=N (200..599, else 400).

#include <atomic>

#include "tools/devserver/route_table.h"

namespace ink::devserver {

// An HTTP status shared between the control route and the endpoints that
// answer with it; read and written from any thread.
class AnswerStatus {
 public:
  explicit AnswerStatus(int status) : status_(status) {}
  int get() const { return status_.load(); }
  // Answers false (and keeps the old status) outside 200..599.
  bool set(int status);

 private:
  std::atomic<int> status_;
};

// `status` must outlive the server the routes are installed on.
void AddControlRoutes(RouteTable& routes, AnswerStatus& status);

}  // namespace ink::devserver
