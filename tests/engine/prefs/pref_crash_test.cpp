// Kills a writer process at many points (random instants, in the middle of
// compactions, around the rename) and checks after each kill that the store
// opens cleanly and holds every save the writer had acknowledged.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "engine/base/console.h"
#include "engine/prefs/pref_store.h"
#include "tests/engine/prefs/crash_sequence.h"

extern char** environ;

namespace engine {
namespace {

namespace fs = std::filesystem;
namespace seq = crash_sequence;
using Clock = std::chrono::steady_clock;

struct ChildRun {
  int64_t acked = 0;        // highest number acknowledged, 0 if none
  std::string failures;     // "E ..." lines: saves that answered false
  bool killedBySigkill = false;
};

// Runs the writer; kills it `killAfter` past its first acknowledged save, or
// lets it kill itself (`dieArgs`). Every acknowledgement written before the
// death is read, to the end of the pipe.
ChildRun runWriter(const fs::path& folder, std::chrono::microseconds killAfter,
                   const std::vector<std::string>& dieArgs = {}) {
  ChildRun run;
  int fds[2];
  if (::pipe(fds) != 0) ADD_FAILURE() << "pipe";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  std::vector<std::string> args = {PREFS_CRASH_WRITER, folder.string()};
  args.insert(args.end(), dieArgs.begin(), dieArgs.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, PREFS_CRASH_WRITER, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << PREFS_CRASH_WRITER;
    ::close(fds[0]);
    return run;
  }

  std::string out;
  auto readSome = [&](int timeoutMs) {  // false at the end of the pipe
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return true;
    char buf[65536];
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) return false;
    out.append(buf, static_cast<size_t>(n));
    return true;
  };

  const auto giveUp = Clock::now() + std::chrono::seconds(5);
  bool open = true;
  if (dieArgs.empty()) {
    while (open && out.find('\n') == std::string::npos && Clock::now() < giveUp) open = readSome(50);
    const auto killAt = Clock::now() + killAfter;
    while (open && Clock::now() < killAt) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(killAt - Clock::now()).count();
      open = readSome(static_cast<int>(std::max<int64_t>(left, 0)));
    }
    ::kill(pid, SIGKILL);
  }
  while (open && Clock::now() < giveUp) open = readSome(100);
  if (open) {
    ADD_FAILURE() << "the writer did not die";
    ::kill(pid, SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.killedBySigkill = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  ::close(fds[0]);

  size_t at = 0;
  for (size_t nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1) {
    std::string line = out.substr(at, nl - at);
    if (line.rfind("E ", 0) == 0) {
      run.failures += line + "\n";
    } else {
      run.acked = std::max<int64_t>(run.acked, std::stoll(line));
    }
  }
  return run;
}

class PrefCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ink_prefs_crash_" + std::to_string(::getpid())) / "prefs";
    fs::remove_all(dir_.parent_path());
    console::setEchoToStderr(false);
  }
  void TearDown() override {
    console::setEchoToStderr(true);
    fs::remove_all(dir_.parent_path());
  }

  // Checks the store after a kill: every save up to `acked` (or the state
  // checked last time) is there in full; at most the one save after it is
  // there in part. Then completes that save, so the next run starts from a
  // known state.
  void checkAndComplete(int64_t acked, const std::string& round) {
    SCOPED_TRACE(round);
    const int64_t s = std::max(acked, baseline_);
    PrefDump dump = dumpPrefsAsJson(dir_);
    ASSERT_TRUE(dump.ok) << dump.error;
    ConsoleCapture capture;
    PrefStore p(dir_);
    for (const ConsoleLine& line : capture.lines()) {
      if (line.level == LogLevel::Info && line.text.find("unfinished compaction") != std::string::npos) continue;
      // A kill can tear the write in flight; nothing else may be amiss.
      bool tornTail = line.level == LogLevel::Warning && (line.text.find("cut short") != std::string::npos ||
                                                          line.text.find("zero byte") != std::string::npos);
      EXPECT_TRUE(tornTail) << line.text;
    }
    EXPECT_FALSE(fs::exists(dir_ / "prefs.log.tmp"));

    const int64_t last = p.getInt("last", 0);
    EXPECT_TRUE(last == s || last == s + 1) << "last " << last << ", acknowledged " << s;
    auto j = nlohmann::json::parse(dump.json);
    for (const auto& [key, value] : j.items()) {
      if (key == "last" || key == "s" || key == "f") continue;
      ASSERT_EQ(key[0], 'k') << key;
      int64_t i = std::stoll(key.substr(1));
      EXPECT_TRUE(i > s - seq::kWindow && i <= s + 1) << key << " should be gone (acknowledged " << s << ")";
      EXPECT_EQ(p.getInt(key, -1), i) << key;
    }
    for (int64_t i = std::max<int64_t>(1, s - seq::kWindow + 1); i <= s; ++i) {
      if (i == s + 1 - seq::kWindow) continue;  // the next save deletes it
      EXPECT_TRUE(p.hasKey(seq::key(i))) << seq::key(i) << " missing (acknowledged " << s << ")";
    }
    if (s > 0) {
      std::string text = p.getString("s");
      EXPECT_TRUE(text == seq::text(s) || text == seq::text(s + 1)) << text;
      float f = p.getFloat("f", -1.0f);
      EXPECT_TRUE(f == static_cast<float>(s) || f == static_cast<float>(s + 1)) << f;
    }

    // Complete save `last` exactly.
    const auto l = static_cast<int32_t>(last);
    for (int32_t i = std::max(1, l - seq::kWindow + 1); i <= l; ++i) p.setInt(seq::key(i), i);
    p.deleteKey(seq::key(l + 1));
    p.deleteKey(seq::key(l - seq::kWindow));
    if (l > 0) seq::apply(p, l);
    ASSERT_TRUE(p.save()) << p.lastError();
    ASSERT_TRUE(p.flush()) << p.lastError();
    baseline_ = last;
  }

  fs::path dir_;
  int64_t baseline_ = 0;
};

TEST_F(PrefCrashTest, EveryAcknowledgedSaveSurvivesSigkill) {
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> shortDelay(0, 12000);   // microseconds
  std::uniform_int_distribution<int> longDelay(20000, 60000);
  int64_t totalAcked = 0;
  for (int round = 0; round < 40; ++round) {
    auto delay = std::chrono::microseconds(round % 8 == 7 ? longDelay(rng) : shortDelay(rng));
    ChildRun run = runWriter(dir_, delay);
    EXPECT_TRUE(run.killedBySigkill);
    EXPECT_EQ(run.failures, "");
    checkAndComplete(run.acked, "round " + std::to_string(round) + ", killed after " +
                                    std::to_string(delay.count()) + " us, acknowledged " +
                                    std::to_string(run.acked));
    totalAcked = std::max(totalAcked, run.acked);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(totalAcked, 200) << "the writer saved too little to exercise compaction";
}

TEST_F(PrefCrashTest, KillsAroundTheCompactionRename) {
  for (const char* step : {"temp-sync", "rename-before", "rename-after"}) {
    for (int nth : {1, 2, 5}) {
      std::string round = std::string(step) + " #" + std::to_string(nth);
      ChildRun run = runWriter(dir_, {}, {"--die", step, std::to_string(nth)});
      ASSERT_TRUE(run.killedBySigkill) << round << ": never reached that step";
      EXPECT_EQ(run.failures, "");
      checkAndComplete(run.acked, round + ", acknowledged " + std::to_string(run.acked));
      if (HasFatalFailure()) return;
    }
  }
}

// Two processes on one folder both wrote and both acknowledged; saves of one
// were dropped at the next open. Now the second one never gets to write.
TEST_F(PrefCrashTest, ASecondProcessOnTheFolderIsRefused) {
  PrefStore mine(dir_);
  mine.setInt("mine", 1);
  ASSERT_TRUE(mine.save());
  const ChildRun run = runWriter(dir_, std::chrono::milliseconds(50));
  EXPECT_EQ(run.acked, 0) << "no save of the second process is acknowledged";
  EXPECT_NE(run.failures.find("is in use by another preference store"), std::string::npos) << run.failures.substr(0, 200);
  mine.setInt("mine", 2);
  ASSERT_TRUE(mine.save());
  PrefDump dump = dumpPrefsAsJson(dir_);
  ASSERT_TRUE(dump.ok) << dump.error;
  EXPECT_EQ(nlohmann::json::parse(dump.json), nlohmann::json({{"mine", 2}}));
}

}  // namespace
}  // namespace engine
