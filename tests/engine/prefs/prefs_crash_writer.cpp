// prefs_crash_writer FOLDER [--die STEP N]
//
// Saves a numbered sequence into the store in FOLDER as fast as it can and
// prints each number whose save() answered true on its own line to standard
// output, until it is killed. Save i (continuing after the stored "last"):
//   k<i> = i, delete k<i-16>, last = i, s = crashText(i), f = float(i)
// With --die it SIGKILLs itself at the Nth compaction step STEP:
//   temp-sync      the snapshot is written but not synced
//   rename-before  the snapshot is synced, the rename not done
//   rename-after   the rename is done, the new log and folder not synced
// Compaction runs every few saves (a tiny threshold).

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "engine/prefs/pref_store.h"
#include "tests/engine/prefs/crash_sequence.h"

namespace {

using engine::PrefFileSystem;

// The real file system, dying at one chosen step.
class DyingFileSystem final : public PrefFileSystem {
 public:
  DyingFileSystem(std::string step, int nth) : step_(std::move(step)), left_(nth) {}

  int open(const std::filesystem::path& path, Mode mode, int& fd) override {
    int e = real_->open(path, mode, fd);
    if (e == 0) {
      std::lock_guard lock(mutex_);
      temps_[fd] = path.filename() == "prefs.log.tmp";
    }
    return e;
  }
  int close(int fd) override {
    {
      std::lock_guard lock(mutex_);
      temps_.erase(fd);
    }
    return real_->close(fd);
  }
  int size(int fd, uint64_t& bytes) override { return real_->size(fd, bytes); }
  int read(int fd, uint64_t offset, size_t count, std::string& out) override {
    return real_->read(fd, offset, count, out);
  }
  int write(int fd, uint64_t offset, std::string_view data) override { return real_->write(fd, offset, data); }
  int truncate(int fd, uint64_t bytes) override { return real_->truncate(fd, bytes); }
  int sync(int fd) override {
    bool temp = false;
    {
      std::lock_guard lock(mutex_);
      temp = temps_[fd];
    }
    if (temp) at("temp-sync");
    return real_->sync(fd);
  }
  int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    at("rename-before");
    int e = real_->rename(from, to);
    at("rename-after");
    return e;
  }
  int remove(const std::filesystem::path& path) override { return real_->remove(path); }
  int makeDirectories(const std::filesystem::path& path) override { return real_->makeDirectories(path); }

 private:
  void at(const char* step) {
    if (step_ == step && --left_ == 0) ::kill(::getpid(), SIGKILL);
  }

  const std::shared_ptr<PrefFileSystem> real_ = engine::makePosixPrefFileSystem();
  const std::string step_;
  std::atomic<int> left_;
  std::mutex mutex_;
  std::map<int, bool> temps_;
};

void writeAll(const std::string& line) {
  size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::write(1, line.data() + done, line.size() - done);
    if (n < 0) std::_Exit(3);
    done += static_cast<size_t>(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 5) {
    std::fprintf(stderr, "usage: %s FOLDER [--die STEP N]\n", argv[0]);
    return 2;
  }
  engine::PrefStore::Options options;
  options.compactMinBytes = 512;
  options.compactFactor = 2;
  if (argc == 5) options.fileSystem = std::make_shared<DyingFileSystem>(argv[3], std::atoi(argv[4]));
  engine::PrefStore prefs(argv[1], options);
  for (int32_t i = prefs.getInt("last", 0) + 1;; ++i) {
    engine::crash_sequence::apply(prefs, i);
    if (prefs.save()) {
      writeAll(std::to_string(i) + "\n");
    } else {
      writeAll("E " + prefs.lastError() + "\n");
    }
  }
}
