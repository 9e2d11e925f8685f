// inktrail-devserver: the development server (see options.h and dev_server.h).
//
// The first line on standard output is "listening on 127.0.0.1:<port>" once
// the socket is bound; nothing else is written there. SIGINT or SIGTERM stop
// the server: it finishes the requests under way and exits with 0.
// Exit codes: 0 stopped, 1 could not start (data folder, port), 2 usage error.

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tools/devserver/dev_server.h"

int main(int argc, char** argv) {
  using namespace ink::devserver;
  auto parsed = ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.help) {
    std::cout << ServerUsage();
    return 0;
  }
  if (!parsed.options) {
    std::cerr << "inktrail-devserver: " << parsed.error << "\n" << ServerUsage();
    return 2;
  }

  // The stop signals are taken by one watcher thread; every other thread
  // (the server's workers included) inherits the blocked mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // A client that hangs up mid-answer must not end the process.
  signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<DevServer> server;
  try {
    server = std::make_unique<DevServer>(*parsed.options);
  } catch (const std::exception& e) {
    std::cerr << "inktrail-devserver: " << e.what() << "\n";
    return 1;
  }
  int port = server->bind();
  if (port < 0) {
    std::cerr << "inktrail-devserver: cannot listen on " << DevServer::HOST << ":" << parsed.options->port << "\n";
    return 1;
  }
  std::printf("listening on %s:%d\n", DevServer::HOST, port);
  std::fflush(stdout);

  std::atomic<bool> finished{false};
  std::thread watcher([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    if (!finished) {
      std::fprintf(stderr, "stopping (signal %d)\n", sig);
    }
    server->stop();
  });
  bool ok = server->run();
  finished = true;
  // Wakes the watcher when the server ended on its own.
  pthread_kill(watcher.native_handle(), SIGTERM);
  watcher.join();
  return ok ? 0 : 1;
}
