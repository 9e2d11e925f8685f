/*
 * Serves one request per connection through a socket stream that polls before each read and write.
 * Reads share one deadline fixed when the stream is made, while each write gets a fresh idle
 * limit. The socket is shut down and closed here once the request is done.
 */
#include "tools/devserver/bounded_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ink::devserver {
namespace {

using Clock = std::chrono::steady_clock;

// A socket stream whose reads end at a deadline.
class DeadlineStream final : public httplib::Stream {
 public:
  DeadlineStream(socket_t sock, Clock::time_point readDeadline) : sock_(sock), readDeadline_(readDeadline) {}

  bool is_readable() const override { return wait(POLLIN, readDeadline_); }
  // No overall deadline for writes: a long answer may go on as long as the client keeps taking
  // bytes.
  bool is_writable() const override { return wait(POLLOUT, Clock::time_point::max()); }

  ssize_t read(char* ptr, size_t size) override {
    if (!is_readable()) return -1;
    for (;;) {
      const ssize_t n = ::recv(sock_, ptr, size, 0);
      // A signal may interrupt the call, which is then repeated; 0 means the peer has closed its
      // side.
      if (n >= 0 || errno != EINTR) return n;
    }
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    for (;;) {
      // MSG_NOSIGNAL makes a send to a closed peer return an error; without it SIGPIPE could end
      // the whole process.
      const ssize_t n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
      if (n >= 0 || errno != EINTR) return n;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { address(false, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { address(true, ip, port); }
  socket_t socket() const override { return sock_; }

 private:
  // Waits for `events` at most IDLE_SECONDS and never past `deadline`.
  bool wait(short events, Clock::time_point deadline) const {
    for (;;) {
      const auto now = Clock::now();
      auto until = now + std::chrono::seconds(BoundedServer::IDLE_SECONDS);
      // The nearer limit wins: 8 seconds into a request, a read waits at most 2 seconds, not 5.
      if (deadline < until) until = deadline;
      if (until <= now) return false;
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
      pollfd p{sock_, events, 0};
      // Less than a millisecond left would be cut to 0, and poll would return without waiting, so
      // it waits at least 1.
      const int r = ::poll(&p, 1, static_cast<int>(std::max<long long>(ms, 1)));
      // A hangup or socket error counts as ready, so that the following recv or send reports it.
      if (r > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
      if (r == 0) return false;
      if (errno != EINTR) return false;
    }
  }

  void address(bool local, std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    auto* a = reinterpret_cast<sockaddr*>(&addr);
    // Only IPv4 addresses are turned into text; anything else gives an empty address and port 0.
    if ((local ? ::getsockname(sock_, a, &len) : ::getpeername(sock_, a, &len)) != 0 || addr.ss_family != AF_INET) {
      ip.clear();
      port = 0;
      return;
    }
    const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    ip = text;
    port = ntohs(in->sin_port);
  }

  socket_t sock_;
  Clock::time_point readDeadline_;
};

}  // namespace

BoundedServer::BoundedServer() {
  // httplib takes ownership of the pool returned here.
  new_task_queue = [] { return new httplib::ThreadPool(WORKERS); };
}

bool BoundedServer::process_and_close_socket(socket_t sock) {
  DeadlineStream stream(sock, Clock::now() + std::chrono::seconds(REQUEST_SECONDS));
  bool closed = false;
  const bool ok = process_request(stream, /*close_connection=*/true, closed, [&stream](httplib::Request& req) {
    stream.get_remote_ip_and_port(req.remote_addr, req.remote_port);
    std::string localAddr;
    stream.get_local_ip_and_port(localAddr, req.local_port);
    req.local_addr = localAddr;
  });
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace ink::devserver
