#pragma once
// A PrefFileSystem for tests: the real one, plus failures on demand
// (ENOSPC on write, EIO on sync after N calls), a gate that holds syncs,
// and counters. Safe to use from the store's background thread.

#include <climits>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "engine/prefs/pref_file_system.h"

namespace engine::testing {

class FaultyFileSystem final : public PrefFileSystem {
 public:
  using Hook = std::function<void(std::string_view op, const std::filesystem::path& path)>;

  // From the `nth` next write on (1: the very next one), writes fail with
  // `error` after putting the first `partial` bytes of their data in the file.
  void failWrites(int nth, int error, size_t partial = 0) {
    std::lock_guard lock(mutex_);
    writeFailIn_ = nth;
    writeError_ = error;
    writePartial_ = partial;
  }
  // Opening files (not directories) fails with `error`.
  void failOpens(int error) {
    std::lock_guard lock(mutex_);
    openError_ = error;
  }
  // Opening files for writing (Create, Replace) fails with `error`: a
  // read-only folder. Reads still work.
  void failWritableOpens(int error) {
    std::lock_guard lock(mutex_);
    writableOpenError_ = error;
  }
  void failTruncates(int error) {
    std::lock_guard lock(mutex_);
    truncateError_ = error;
  }
  // The `nth` next sync and the `times - 1` after it fail with `error`.
  void failSyncs(int nth, int error, int times = INT_MAX) {
    std::lock_guard lock(mutex_);
    syncFailIn_ = nth;
    syncError_ = error;
    syncFailTimes_ = times;
  }
  void heal() {
    std::lock_guard lock(mutex_);
    writeFailIn_ = 0;
    openError_ = 0;
    writableOpenError_ = 0;
    truncateError_ = 0;
    syncFailIn_ = 0;
  }
  // Syncs wait at the gate until released.
  void holdSyncs() {
    std::lock_guard lock(mutex_);
    holding_ = true;
  }
  void releaseSyncs() {
    {
      std::lock_guard lock(mutex_);
      holding_ = false;
    }
    changed_.notify_all();
  }
  // Blocks until this many syncs have returned (since the start).
  void waitForSyncs(int total) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return syncsDone_ >= total; });
  }
  // Runs on the calling thread before each write/sync/rename, with the file's path.
  void setHook(Hook hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::make_shared<Hook>(std::move(hook));
  }

  int syncs() const {
    std::lock_guard lock(mutex_);
    return syncsDone_;
  }
  int renames() const {
    std::lock_guard lock(mutex_);
    return renames_;
  }
  std::set<std::thread::id> syncThreads() const {
    std::lock_guard lock(mutex_);
    return syncThreads_;
  }

  int open(const std::filesystem::path& path, Mode mode, int& fd) override {
    {
      std::lock_guard lock(mutex_);
      if (openError_ && mode != Mode::Directory) return openError_;
      if (writableOpenError_ && (mode == Mode::Create || mode == Mode::Replace)) return writableOpenError_;
    }
    int e = real_->open(path, mode, fd);
    if (e == 0) {
      std::lock_guard lock(mutex_);
      paths_[fd] = path;
    }
    return e;
  }
  int close(int fd) override {
    {
      std::lock_guard lock(mutex_);
      paths_.erase(fd);
    }
    return real_->close(fd);
  }
  int size(int fd, uint64_t& bytes) override { return real_->size(fd, bytes); }
  int read(int fd, uint64_t offset, size_t count, std::string& out) override {
    return real_->read(fd, offset, count, out);
  }
  int write(int fd, uint64_t offset, std::string_view data) override {
    call("write", fd);
    size_t partial = 0;
    int error = 0;
    {
      std::lock_guard lock(mutex_);
      if (writeFailIn_ > 0 && --writeFailIn_ == 0) {
        writeFailIn_ = 1;  // and every write after it
        error = writeError_;
        partial = std::min(writePartial_, data.size());
      }
    }
    if (!error) return real_->write(fd, offset, data);
    if (partial) real_->write(fd, offset, data.substr(0, partial));
    return error;
  }
  int truncate(int fd, uint64_t bytes) override {
    {
      std::lock_guard lock(mutex_);
      if (truncateError_) return truncateError_;
    }
    return real_->truncate(fd, bytes);
  }
  int sync(int fd) override {
    call("sync", fd);
    int error = 0;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return !holding_; });
      syncThreads_.insert(std::this_thread::get_id());
      if (syncFailIn_ > 0 && --syncFailIn_ == 0) {
        error = syncError_;
        syncFailIn_ = --syncFailTimes_ > 0 ? 1 : 0;
      }
    }
    int e = error ? error : real_->sync(fd);
    {
      std::lock_guard lock(mutex_);
      ++syncsDone_;
    }
    changed_.notify_all();
    return e;
  }
  int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (auto hook = currentHook()) (*hook)("rename", from);
    int e = real_->rename(from, to);
    if (e == 0) {
      std::lock_guard lock(mutex_);
      ++renames_;
    }
    return e;
  }
  int remove(const std::filesystem::path& path) override { return real_->remove(path); }
  int makeDirectories(const std::filesystem::path& path) override { return real_->makeDirectories(path); }

 private:
  std::shared_ptr<Hook> currentHook() {
    std::lock_guard lock(mutex_);
    return hook_;
  }
  void call(std::string_view op, int fd) {
    std::filesystem::path path;
    std::shared_ptr<Hook> hook;
    {
      std::lock_guard lock(mutex_);
      hook = hook_;
      auto it = paths_.find(fd);
      if (it != paths_.end()) path = it->second;
    }
    if (hook) (*hook)(op, path);
  }

  const std::shared_ptr<PrefFileSystem> real_ = makePosixPrefFileSystem();
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int, std::filesystem::path> paths_;
  std::shared_ptr<Hook> hook_;
  int writeFailIn_ = 0;
  int writableOpenError_ = 0;
  int writeError_ = 0;
  size_t writePartial_ = 0;
  int openError_ = 0;
  int truncateError_ = 0;
  int syncFailIn_ = 0;
  int syncError_ = 0;
  int syncFailTimes_ = 0;
  bool holding_ = false;
  int syncsDone_ = 0;
  int renames_ = 0;
  std::set<std::thread::id> syncThreads_;
};

}  // namespace engine::testing
