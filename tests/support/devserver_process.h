#pragma once
// inktrail-devserver as a real child process, for integration tests that
// need the development server (tools/devserver, docs/devserver.md).
//
//   test::DevServerProcess server({.token = "abcde", .dataDir = tmp / "data"});
//   ASSERT_TRUE(server.start()) << server.error();
//   httplib::Client client(server.host(), server.port());
//   ...
//   EXPECT_TRUE(server.stop().clean());   // the destructor stops it as well
//
// start() runs the binary on a free port of 127.0.0.1 and returns once it has
// printed its "listening on" line, so requests can be sent at once. stop()
// sends SIGTERM and waits for the exit (SIGKILL after 20 s, reported as
// `killed`). The child also gets SIGTERM when the thread that started it
// ends, so a crashed test leaves no server behind: start and stop from the
// same thread (the test's). Not for use from several threads at once.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test {

struct DevServerOptions {
  std::string token;                   // --token; empty: not passed
  std::filesystem::path dataDir;       // --data-dir; empty: not passed
  std::optional<int> status;           // --status
  std::filesystem::path logFile;       // the server's standard error; empty: this process's
  std::vector<std::string> extraArgs;  // appended as they are
};

struct DevServerExit {
  bool exited = false;  // ended through exit()
  int code = -1;        // its exit code when `exited`
  int signal = 0;       // the signal that ended it otherwise
  bool killed = false;  // it did not stop on SIGTERM and was killed
  bool clean() const { return exited && code == 0 && !killed; }
  std::string describe() const;
};

class DevServerProcess {
 public:
  // `binary` defaults to the inktrail-devserver of this build tree.
  explicit DevServerProcess(DevServerOptions options, std::string binary = DefaultBinary());
  ~DevServerProcess();
  DevServerProcess(const DevServerProcess&) = delete;
  DevServerProcess& operator=(const DevServerProcess&) = delete;

  static std::string DefaultBinary();

  // Starts the server and waits (up to 30 s) for its port. Answers false,
  // with error() telling why, when it exits or stays silent instead.
  bool start();
  const std::string& error() const { return error_; }

  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  int port() const { return port_; }
  static const char* host() { return "127.0.0.1"; }
  std::string baseUrl() const;

  // Stops the server and answers how it ended (the last exit when it is not
  // running).
  DevServerExit stop();
  const DevServerExit& lastExit() const { return exit_; }

 private:
  void reap(int waitStatus);

  DevServerOptions options_;
  std::string binary_;
  pid_t pid_ = -1;
  int stdoutFd_ = -1;
  int port_ = 0;
  std::string error_;
  DevServerExit exit_;
};

}  // namespace test
