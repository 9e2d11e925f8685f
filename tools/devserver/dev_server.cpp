/*
 * Assembles the HTTP server and controls its life. The constructor makes the data folder, builds
 * the endpoints, collects their routes in one table and installs that on http_, then sets the body
 * limit and the error and log hooks. After that bind() and run() are called in turn, while stop()
 * may come from another thread and meets run() only through two atomic flags.
 */
#include "tools/devserver/dev_server.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace ink::devserver {
namespace {

// Posted records are small; anything larger is refused before a handler runs.
constexpr size_t MAX_BODY_BYTES = 1 << 20;

const char* statusText(int status) {
  switch (status) {
    case 400: return "bad request";
    case 404: return "no such route";
    case 405: return "method not allowed";
    case 413: return "request too large";
    case 414: return "address too long";
    case 415: return "unsupported media type";
    default: return "request refused";
  }
}

}  // namespace

DevServer::DevServer(const ServerOptions& options)
    : options_(options), userAcquisitionStatus_(options.status) {
  std::error_code ec;
  std::filesystem::create_directories(options_.dataDir, ec);
  if (ec || !std::filesystem::is_directory(options_.dataDir)) {
    throw std::runtime_error("cannot make the data folder " + options_.dataDir.string());
  }
  userAcquisition_ =
      std::make_unique<UserAcquisitionEndpoint>(options_.token, options_.dataDir, userAcquisitionStatus_);

  userAcquisition_->addRoutes(routes_);
  dataService_ = std::make_unique<DataServiceEndpoint>(options_.contentDir);
  dataService_->addRoutes(routes_);
  AddControlRoutes(routes_, userAcquisitionStatus_);
  // Copies the table into http_, so every endpoint must have added its routes before this.
  routes_.installOn(http_);

  http_.set_payload_max_length(MAX_BODY_BYTES);
  http_.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    SendError(res, 500, "internal error");
  });
  // Statuses httplib sets itself (404, 413, ...) get the same JSON shape.
  http_.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    // A body is already there when a handler wrote its own error, for example through SendError;
    // that answer is kept.
    if (!res.body.empty()) {
      return httplib::Server::HandlerResponse::Unhandled;
    }
    SendError(res, res.status, statusText(res.status));
    return httplib::Server::HandlerResponse::Handled;
  }));
  http_.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    std::fprintf(stderr, "%s %s %d\n", ForLog(req.method).c_str(), ForLog(req.path).c_str(), res.status);
  });
}

DevServer::~DevServer() { stop(); }

int DevServer::bind() {
  if (options_.port == 0) {
    return http_.bind_to_any_port(HOST);
  }
  return http_.bind_to_port(HOST, options_.port) ? options_.port : -1;
}

bool DevServer::run() {
  // Raised before stopRequested_ is read, while stop() writes stopRequested_ before it reads
  // running_. Whichever way the threads interleave, either run() sees the request and skips
  // listening, or stop() sees run() under way and waits.
  running_ = true;
  bool ok = stopRequested_ ? true : http_.listen_after_bind();
  running_ = false;
  return ok;
}

void DevServer::stop() {
  stopRequested_ = true;
  // httplib ignores stop() until its accept loop has begun: keep asking
  // while run() is under way.
  while (running_) {
    if (http_.is_running()) {
      http_.stop();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace ink::devserver
