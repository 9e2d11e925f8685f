/*
 * Runs the development server as a child process and follows it from fork to exit. start()
 * launches the binary with its standard output on a pipe and blocks until the first line yields
 * the port; stop() asks it to end, polls, and kills it at the deadline. A positive pid_ means a
 * child is still to be waited for, and reap() clears it once the exit status is in. A failed start
 * leaves its reason in error_.
 */
#include "tests/support/devserver_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#ifndef INK_DEVSERVER_PATH
#error "INK_DEVSERVER_PATH (the inktrail-devserver binary) must be defined"
#endif

namespace test {
namespace {

constexpr std::chrono::seconds START_WAIT{30};
constexpr std::chrono::seconds STOP_WAIT{20};
constexpr std::string_view LISTENING = "listening on 127.0.0.1:";

// Resetting the descriptor makes a second call harmless; otherwise it could close an unrelated
// file that had since been given the same number.
void closeFd(int& fd) {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

}  // namespace

std::string DevServerExit::describe() const {
  if (exited) {
    return "exited with " + std::to_string(code) + (killed ? " (killed)" : "");
  }
  if (signal != 0) {
    return std::string("ended by signal ") + ::strsignal(signal) + (killed ? " (killed)" : "");
  }
  return "not run";
}

DevServerProcess::DevServerProcess(DevServerOptions options, std::string binary)
    : options_(std::move(options)), binary_(std::move(binary)) {}

DevServerProcess::~DevServerProcess() { stop(); }

std::string DevServerProcess::DefaultBinary() { return INK_DEVSERVER_PATH; }

std::string DevServerProcess::baseUrl() const { return "http://" + std::string(host()) + ":" + std::to_string(port_); }

// An exit with code 3 gives exited, 3 and signal 0; death by SIGTERM gives not exited, -1 and 15.
// The pid is dropped because the system may reuse it once the child is reaped.
void DevServerProcess::reap(int waitStatus) {
  exit_.exited = WIFEXITED(waitStatus);
  exit_.code = exit_.exited ? WEXITSTATUS(waitStatus) : -1;
  exit_.signal = WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0;
  pid_ = -1;
  closeFd(stdoutFd_);
}

bool DevServerProcess::start() {
  if (running()) {
    error_ = "already running";
    return false;
  }
  error_.clear();
  exit_ = {};
  port_ = 0;

  std::vector<std::string> args{binary_, "--port", "0"};
  if (!options_.token.empty()) {
    args.insert(args.end(), {"--token", options_.token});
  }
  if (!options_.dataDir.empty()) {
    args.insert(args.end(), {"--data-dir", options_.dataDir.string()});
  }
  if (options_.status) {
    args.insert(args.end(), {"--status", std::to_string(*options_.status)});
  }
  args.insert(args.end(), options_.extraArgs.begin(), options_.extraArgs.end());
  // Built only after the last insertion, since growing args could move the strings these pointers
  // refer to. execv needs the closing null.
  std::vector<char*> argv;
  for (auto& a : args) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);

  int logFd = -1;
  if (!options_.logFile.empty()) {
    logFd = ::open(options_.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (logFd < 0) {
      error_ = "cannot open " + options_.logFile.string() + ": " + std::strerror(errno);
      return false;
    }
  }
  int out[2];
  // Close-on-exec keeps both pipe ends out of the server; the copy dup2 makes on standard output
  // lacks the flag and survives.
  if (::pipe2(out, O_CLOEXEC) != 0) {
    error_ = std::string("pipe: ") + std::strerror(errno);
    closeFd(logFd);
    return false;
  }
  // Taken before the fork so the child can notice a parent that died before the death signal was
  // armed, which would then never arrive.
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid < 0) {
    error_ = std::string("fork: ") + std::strerror(errno);
    closeFd(out[0]);
    closeFd(out[1]);
    closeFd(logFd);
    return false;
  }
  if (pid == 0) {
    // The child: only async-signal-safe calls until exec.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) {
      ::_exit(127);
    }
    ::dup2(out[1], STDOUT_FILENO);
    if (logFd >= 0) {
      ::dup2(logFd, STDERR_FILENO);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  pid_ = pid;
  // The parent must drop its copy of the write end, or read would not report end of file when the
  // server dies.
  closeFd(out[1]);
  closeFd(logFd);
  stdoutFd_ = out[0];

  // Reads the first line of the server's standard output.
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + START_WAIT;
  while (line.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      error_ = "no port line from " + binary_ + " within " + std::to_string(START_WAIT.count()) + " s";
      stop();
      return false;
    }
    pollfd p{stdoutFd_, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    // A timeout goes round again, and the deadline check at the top ends the wait.
    if (ready <= 0) {
      continue;
    }
    char buf[256];
    ssize_t n = ::read(stdoutFd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {  // the server closed its output: it is ending
      int status = 0;
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      reap(status);
      error_ = binary_ + " did not start: " + exit_.describe();
      return false;
    }
    line.append(buf, static_cast<size_t>(n));
  }
  line.resize(line.find('\n'));
  if (line.rfind(LISTENING, 0) == 0) {
    port_ = std::atoi(line.c_str() + LISTENING.size());
  }
  if (port_ <= 0) {
    error_ = "unexpected first line from " + binary_ + ": " + line;
    stop();
    return false;
  }
  return true;
}

DevServerExit DevServerProcess::stop() {
  if (!running()) {
    return exit_;
  }
  ::kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + STOP_WAIT;
  int status = 0;
  while (true) {
    // WNOHANG answers 0 while the server is still running, so the loop can watch the deadline
    // between checks.
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      reap(status);
      return exit_;
    }
    if (done < 0 && errno != EINTR) {  // not our child any more
      pid_ = -1;
      closeFd(stdoutFd_);
      return exit_;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(pid_, SIGKILL);
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reap(status);
  // Set after reap(), which fills in the other fields but leaves this one alone.
  exit_.killed = true;
  return exit_;
}

}  // namespace test
