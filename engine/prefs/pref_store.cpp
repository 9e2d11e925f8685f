#include "engine/prefs/pref_store.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "engine/base/console.h"
#include "engine/base/stored_file.h"
#include "engine/prefs/pref_log.h"

namespace engine {

namespace {

using pref_log::Value;
using pref_log::Values;

constexpr const char* kLogName = "prefs.log";
constexpr const char* kTempName = "prefs.log.tmp";
constexpr size_t kCopyChunk = 64 * 1024;

// An open file that closes itself once nobody uses it. The background thread
// keeps the log it syncs alive even if compaction replaces it meanwhile.
struct OpenFile {
  OpenFile(std::shared_ptr<PrefFileSystem> f, int d) : fs(std::move(f)), fd(d) {}
  ~OpenFile() { fs->close(fd); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  std::shared_ptr<PrefFileSystem> fs;
  int fd;
};

int readWhole(PrefFileSystem& fs, int fd, std::string& out) {
  uint64_t bytes = 0;
  if (int e = fs.size(fd, bytes)) return e;
  out.clear();
  return fs.read(fd, 0, static_cast<size_t>(bytes), out);
}

std::string shown(const std::filesystem::path& p) { return p.string(); }

// A compaction handed to the background thread: the live values as a
// snapshot log, and the log (and its size) that the snapshot stands for.
struct CompactJob {
  std::string snapshot;
  std::shared_ptr<OpenFile> from;
  uint64_t fromSize = 0;
  uint64_t failureEpoch = 0;  // sync failures seen when the snapshot was taken
  bool rewrite = false;       // taken to repair a failed sync
};

}  // namespace

// Threads. The owner's thread alone touches the "owner" members. The members
// under `mutex` are shared with the background thread, which syncs the log
// and runs compactions; it never holds `mutex` across a sync, so a save()
// waits at most for a compaction's final tail copy and rename.
struct PrefStore::Impl {
  Impl(std::filesystem::path dir, Options opts);
  ~Impl();

  void set(std::string_view key, Value value);
  bool writeChanges();
  bool takeBackgroundFailure();
  void maybeCompact();
  bool flush();

  bool lockFolder(std::string& why);
  bool loadLocked(std::string& why);
  bool loadReadOnly(std::string& why);
  void run();
  void syncLog();
  void compact(CompactJob& job);
  void abandonCompaction(const CompactJob& job, const std::string& why);
  int copyRange(const OpenFile& from, uint64_t begin, uint64_t end, int toFd, uint64_t& toSize);
  int syncFolder();
  void failLocked(std::string why);

  const std::filesystem::path folder;
  const std::filesystem::path logPath;
  const std::filesystem::path tempPath;
  const Options options;
  const std::shared_ptr<PrefFileSystem> fs;

  // Owner thread.
  Values values;   // what the game sees
  Values saved;    // what the log holds
  std::set<std::string, std::less<>> dirty;  // keys changed since the last good save
  bool clearPending = false;                 // deleteAll() since the last good save
  bool loaded = false;                       // `saved` holds what the log held when opened
  uint64_t liveBytes = 0;                    // snapshot size of `saved`, less the header
  std::string buffer;
  std::string lastError;
  int folderFd = -1;        // the folder, open and locked while the store lives
  bool inUse = false;       // another store holds the folder: nothing is read or written
  bool readOnly = false;    // the folder cannot be written: what it holds is read, saves are refused
  bool readOnlyWarned = false;

  // Shared with the background thread.
  std::mutex mutex;
  std::condition_variable wake;  // work for the background thread
  std::condition_variable idle;  // the background thread finished something
  std::shared_ptr<OpenFile> file;  // the log; null until it could be opened
  uint64_t logSize = 0;            // bytes of the log that hold valid records
  bool truncatePending = false;    // bytes past logSize from a failed write are still there
  bool folderSyncPending = false;  // the log's directory entry is new
  uint64_t writeSeq = 0;           // successful writes so far
  uint64_t attemptedSeq = 0;       // writes covered by a sync attempt
  std::optional<CompactJob> job;
  bool jobRunning = false;
  uint64_t compactRetryAt = 0;     // log size before which a failed compaction is not retried
  bool needsRewrite = false;       // a sync failed: what the log holds may not be on the device
  bool failureUnreported = false;  // ... and no save()/flush() has answered false for it yet
  uint64_t failureEpoch = 0;
  std::string syncError;
  bool stop = false;
  std::thread worker;
};

PrefStore::Impl::Impl(std::filesystem::path dir, Options opts)
    : folder(std::move(dir)),
      logPath(folder / kLogName),
      tempPath(folder / kTempName),
      options(std::move(opts)),
      fs(options.fileSystem ? options.fileSystem : makePosixPrefFileSystem()) {
  if (int e = fs->makeDirectories(folder)) {
    console::warning("prefs: cannot create " + shown(folder) + ": " + describeErrno(e) +
                     "; starting empty, retrying on save");
  } else {
    std::string why;
    std::lock_guard lock(mutex);
    if (!lockFolder(why)) {
      console::warning("prefs: " + why);
    } else {
      // A compaction that never reached its rename; the log is still the truth.
      if (fs->remove(tempPath) == 0) {
        console::info("prefs: removed an unfinished compaction file " + shown(tempPath));
      }
      if (!loadLocked(why)) console::warning("prefs: " + why + "; starting empty, retrying on save");
    }
  }
  worker = std::thread([this] { run(); });
}

PrefStore::Impl::~Impl() {
  {
    std::lock_guard lock(mutex);
    stop = true;
  }
  wake.notify_one();
  worker.join();
  file.reset();
  if (folderFd >= 0) fs->close(folderFd);  // releases the lock
}

// One store per folder, in this process and any other: two writers would
// each append to a log the other does not know of, and the next open would
// drop saves of one of them.
bool PrefStore::Impl::lockFolder(std::string& why) {
  if (folderFd >= 0) return true;
  if (inUse) {
    why = "the folder " + shown(folder) + " is in use by another preference store";
    return false;
  }
  int fd = -1;
  if (int e = fs->open(folder, PrefFileSystem::Mode::Directory, fd)) {
    why = "cannot open " + shown(folder) + ": " + describeErrno(e);
    return false;
  }
  if (int e = fs->lockExclusive(fd)) {
    fs->close(fd);
    if (e == EWOULDBLOCK) {
      inUse = true;
      why = "the folder " + shown(folder) + " is in use by another preference store (another run of the game?)";
    } else {
      why = "cannot lock " + shown(folder) + ": " + describeErrno(e);
    }
    return false;
  }
  folderFd = fd;
  return true;
}

// The folder cannot be written (a read-only mount, no permission): its log
// is read as it is, and nothing is ever written.
bool PrefStore::Impl::loadReadOnly(std::string& why) {
  int fd = -1;
  std::string bytes;
  if (int e = fs->open(logPath, PrefFileSystem::Mode::Read, fd)) {
    if (e != ENOENT) {
      why = "cannot read " + shown(logPath) + ": " + describeErrno(e);
      return false;
    }
  } else {
    OpenFile opened(fs, fd);
    if (int r = readWhole(*fs, fd, bytes)) {
      why = "cannot read " + shown(logPath) + ": " + describeErrno(r);
      return false;
    }
  }
  pref_log::Replay r = pref_log::replay(bytes);
  if (!r.headerOk && !bytes.empty()) {
    console::warning("prefs: " + shown(logPath) + " is " + r.problem + "; it cannot be set aside in a read-only folder");
    r = pref_log::Replay{};
  } else if (!r.problem.empty()) {
    console::warning("prefs: " + shown(logPath) + ": " + r.problem + " (showing the rest)");
  }
  readOnly = true;
  loaded = true;
  saved = std::move(r.values);
  if (!clearPending) {
    Values merged = saved;
    for (const std::string& key : dirty) {
      auto it = values.find(key);
      if (it != values.end()) {
        merged.insert_or_assign(key, it->second);
      } else {
        merged.erase(key);
      }
    }
    values = std::move(merged);
  }
  console::warning("prefs: " + shown(folder) + " cannot be written; its " + std::to_string(saved.size()) +
                   " stored values are read, changes will not be saved");
  return true;
}

// Opens and replays the log, repairing a damaged tail. On a retry (the
// first open failed) the log's values go under the changes made meanwhile.
bool PrefStore::Impl::loadLocked(std::string& why) {
  if (!lockFolder(why)) return false;
  int fd = -1;
  if (int e = fs->open(logPath, PrefFileSystem::Mode::Create, fd)) {
    if ((e == EACCES || e == EROFS || e == EPERM) && !loaded) return loadReadOnly(why);
    why = "cannot open " + shown(logPath) + ": " + describeErrno(e);
    return false;
  }
  auto opened = std::make_shared<OpenFile>(fs, fd);
  std::string bytes;
  if (int e = readWhole(*fs, fd, bytes)) {
    why = "cannot read " + shown(logPath) + ": " + describeErrno(e);
    return false;
  }
  pref_log::Replay r = pref_log::replay(bytes);
  bytes.clear();
  bytes.shrink_to_fit();
  if (!r.headerOk) {
    // Not ours to overwrite: keep it aside for a person to look at, under a
    // name of its own (an earlier one set aside stays).
    opened.reset();
    const std::filesystem::path aside = setAsideName(logPath);
    if (int e = fs->rename(logPath, aside)) {
      why = shown(logPath) + " is " + r.problem + " and cannot be moved aside: " + describeErrno(e);
      return false;
    }
    console::warning("prefs: " + shown(logPath) + " is " + r.problem + "; moved it to " + shown(aside) +
                     " and started empty");
    if (int e = fs->open(logPath, PrefFileSystem::Mode::Replace, fd)) {
      why = "cannot create " + shown(logPath) + ": " + describeErrno(e);
      return false;
    }
    opened = std::make_shared<OpenFile>(fs, fd);
    r = pref_log::Replay{};
    folderSyncPending = true;
  } else if (!r.problem.empty()) {
    console::warning("prefs: " + shown(logPath) + ": " + r.problem);
    if (fs->truncate(fd, r.goodEnd) != 0) truncatePending = true;
  }
  file = std::move(opened);
  logSize = r.goodEnd;
  loaded = true;

  saved = std::move(r.values);
  liveBytes = 0;
  for (const auto& [key, value] : saved) liveBytes += pref_log::setRecordSize(key, value);
  if (!clearPending) {
    Values merged = saved;
    for (const std::string& key : dirty) {
      auto it = values.find(key);
      if (it != values.end()) {
        merged.insert_or_assign(key, it->second);
      } else {
        merged.erase(key);
      }
    }
    values = std::move(merged);
  }
  return true;
}

void PrefStore::Impl::set(std::string_view key, Value value) {
  auto it = values.find(key);
  if (it != values.end()) {
    it->second = std::move(value);
  } else {
    values.emplace(std::string(key), std::move(value));
  }
  if (dirty.find(key) == dirty.end()) dirty.emplace(key);
}

bool PrefStore::Impl::writeChanges() {
  // Before the log could be read, a deleteAll() must still reach it.
  bool clear = clearPending && (!saved.empty() || !loaded);
  if (dirty.empty() && !clear) {
    clearPending = false;
    return true;
  }
  if (readOnly || inUse) {
    lastError = readOnly ? shown(folder) + " cannot be written; the changes last only this run"
                         : "the folder " + shown(folder) + " is in use by another preference store; nothing is saved";
    if (!readOnlyWarned) {
      readOnlyWarned = true;
      console::warning("prefs: " + lastError);
    }
    return false;
  }
  std::unique_lock lock(mutex);
  if (!file) {
    std::string why;
    if (int e = fs->makeDirectories(folder)) {
      lastError = "cannot create " + shown(folder) + ": " + describeErrno(e);
      return false;
    }
    if (!loadLocked(why)) {
      lastError = why;
      return false;
    }
    if (readOnly) {
      lastError = shown(folder) + " cannot be written; the changes last only this run";
      return false;
    }
    clear = clearPending && !saved.empty();
  }
  if (truncatePending) {
    if (int e = fs->truncate(file->fd, logSize)) {
      lastError = "cannot cut " + shown(logPath) + " back after a failed write: " + describeErrno(e);
      return false;
    }
    truncatePending = false;
  }

  buffer.clear();
  bool fresh = logSize == 0;
  if (fresh) pref_log::appendHeader(buffer);
  if (clear) pref_log::appendDeleteAll(buffer);
  for (const std::string& key : dirty) {
    auto it = values.find(key);
    if (it != values.end()) {
      pref_log::appendSet(buffer, key, it->second);
    } else {
      pref_log::appendDelete(buffer, key);
    }
  }
  if (int e = fs->write(file->fd, logSize, buffer)) {
    // Part of the write may have landed; cut it off so that the next write
    // does not follow a torn record.
    if (fs->truncate(file->fd, logSize) != 0) truncatePending = true;
    lastError = "cannot write " + shown(logPath) + ": " + describeErrno(e);
    return false;
  }
  logSize += buffer.size();
  ++writeSeq;
  if (fresh) folderSyncPending = true;
  lock.unlock();
  wake.notify_one();

  if (clearPending) {
    saved.clear();
    liveBytes = 0;
  }
  for (const std::string& key : dirty) {
    auto now = values.find(key);
    auto was = saved.find(key);
    if (was != saved.end()) liveBytes -= pref_log::setRecordSize(key, was->second);
    if (now == values.end()) {
      if (was != saved.end()) saved.erase(was);
      continue;
    }
    if (was != saved.end()) {
      was->second = now->second;
    } else {
      saved.emplace(key, now->second);
    }
    liveBytes += pref_log::setRecordSize(key, now->second);
  }
  dirty.clear();
  clearPending = false;
  return true;
}

// Answers false, once per failure, when the background thread failed to
// sync (or to rewrite after a failed sync).
bool PrefStore::Impl::takeBackgroundFailure() {
  std::lock_guard lock(mutex);
  if (!failureUnreported) return true;
  failureUnreported = false;
  std::string why = "a background sync failed: " + syncError + "; rewriting the log from memory";
  lastError = lastError.empty() ? why : lastError + "; " + why;
  return false;
}

// Hands a compaction to the background thread when the log has grown well
// past its live data, or a rewrite when a sync failed.
void PrefStore::Impl::maybeCompact() {
  std::unique_lock lock(mutex);
  if (job || jobRunning || !file) return;
  if (!needsRewrite) {
    uint64_t live = pref_log::kHeaderSize + liveBytes;
    if (logSize < options.compactMinBytes || logSize < live * options.compactFactor || logSize < compactRetryAt) {
      return;
    }
  }
  job = CompactJob{pref_log::snapshot(saved), file, logSize, failureEpoch, needsRewrite};
  lock.unlock();
  wake.notify_one();
}

bool PrefStore::Impl::flush() {
  maybeCompact();
  std::unique_lock lock(mutex);
  idle.wait(lock, [&] { return !job && !jobRunning && attemptedSeq >= writeSeq && !folderSyncPending; });
  bool ok = !failureUnreported && !needsRewrite;
  std::string why = syncError;
  failureUnreported = false;
  lock.unlock();
  if (ok) {
    lastError.clear();
  } else {
    lastError = "a background sync failed: " + why + "; rewriting the log from memory";
    maybeCompact();
  }
  return ok;
}

void PrefStore::Impl::failLocked(std::string why) {
  console::warning("prefs: " + why);
  needsRewrite = true;
  failureUnreported = true;
  ++failureEpoch;
  syncError = std::move(why);
}

int PrefStore::Impl::syncFolder() {
  int fd = -1;
  if (int e = fs->open(folder, PrefFileSystem::Mode::Directory, fd)) return e;
  int e = fs->sync(fd);
  fs->close(fd);
  return e;
}

void PrefStore::Impl::run() {
  std::unique_lock lock(mutex);
  for (;;) {
    wake.wait(lock, [&] { return stop || job || attemptedSeq < writeSeq || folderSyncPending; });
    if (job) {
      CompactJob next = std::move(*job);
      job.reset();
      jobRunning = true;
      lock.unlock();
      compact(next);
      next.from.reset();
      lock.lock();
      jobRunning = false;
    } else if (attemptedSeq < writeSeq || folderSyncPending) {
      lock.unlock();
      syncLog();
      lock.lock();
    } else {
      break;  // stopping, and nothing is left to do
    }
    idle.notify_all();
  }
}

void PrefStore::Impl::syncLog() {
  std::shared_ptr<OpenFile> target;
  uint64_t seq = 0;
  bool folderToo = false;
  {
    std::lock_guard lock(mutex);
    target = file;
    seq = writeSeq;
    folderToo = folderSyncPending;
    folderSyncPending = false;
  }
  int e = fs->sync(target->fd);
  std::string what = shown(logPath);
  if (!e && folderToo) {
    e = syncFolder();
    what = shown(folder);
  }
  std::lock_guard lock(mutex);
  attemptedSeq = std::max(attemptedSeq, seq);
  if (e) failLocked("cannot sync " + what + ": " + describeErrno(e));
}

int PrefStore::Impl::copyRange(const OpenFile& from, uint64_t begin, uint64_t end, int toFd, uint64_t& toSize) {
  std::string chunk;
  while (begin < end) {
    chunk.clear();
    size_t want = static_cast<size_t>(std::min<uint64_t>(end - begin, kCopyChunk));
    if (int e = fs->read(from.fd, begin, want, chunk)) return e;
    if (chunk.size() != want) return EIO;  // the log is shorter than it should be
    if (int e = fs->write(toFd, toSize, chunk)) return e;
    begin += want;
    toSize += want;
  }
  return 0;
}

// Compaction, on the background thread:
//  1. write the snapshot to prefs.log.tmp, copy what was appended to the log
//     since the snapshot was taken, and sync the temp file (no lock held);
//  2. under the lock, so no save can slip between: copy the last few
//     appended bytes, rename the temp file over the log, switch the store to
//     it;
//  3. sync the new log and the directory.
// A crash before the rename leaves the old log in place (the temp file is
// removed at the next open); after it, the new log holds every record the
// old one did.
void PrefStore::Impl::compact(CompactJob& work) {
  int fd = -1;
  if (int e = fs->open(tempPath, PrefFileSystem::Mode::Replace, fd)) {
    abandonCompaction(work, "cannot create " + shown(tempPath) + ": " + describeErrno(e));
    return;
  }
  auto temp = std::make_shared<OpenFile>(fs, fd);
  uint64_t tempSize = 0;
  if (int e = fs->write(fd, 0, work.snapshot)) {
    abandonCompaction(work, "cannot write " + shown(tempPath) + ": " + describeErrno(e));
    return;
  }
  tempSize = work.snapshot.size();
  work.snapshot.clear();
  work.snapshot.shrink_to_fit();

  uint64_t copied = work.fromSize;
  uint64_t end = 0;
  {
    std::lock_guard lock(mutex);
    end = logSize;
  }
  // Bytes below logSize are never rewritten, so they can be read unlocked.
  if (int e = copyRange(*work.from, copied, end, fd, tempSize)) {
    abandonCompaction(work, "cannot copy the log into " + shown(tempPath) + ": " + describeErrno(e));
    return;
  }
  copied = end;
  if (int e = fs->sync(fd)) {
    abandonCompaction(work, "cannot sync " + shown(tempPath) + ": " + describeErrno(e));
    return;
  }

  uint64_t seq = 0;
  {
    std::unique_lock lock(mutex);
    int e = copyRange(*work.from, copied, logSize, fd, tempSize);
    if (e) {
      lock.unlock();
      abandonCompaction(work, "cannot copy the log into " + shown(tempPath) + ": " + describeErrno(e));
      return;
    }
    if ((e = fs->rename(tempPath, logPath)) != 0) {
      lock.unlock();
      abandonCompaction(work, "cannot rename " + shown(tempPath) + ": " + describeErrno(e));
      return;
    }
    file = temp;
    logSize = tempSize;
    truncatePending = false;
    seq = writeSeq;
  }
  work.from.reset();  // the old log closes here

  int e = fs->sync(temp->fd);
  std::string what = shown(logPath);
  if (!e) {
    e = syncFolder();
    what = shown(folder);
  }
  std::lock_guard lock(mutex);
  attemptedSeq = std::max(attemptedSeq, seq);
  if (e) {
    failLocked("cannot sync " + what + " after compaction: " + describeErrno(e));
  } else if (failureEpoch == work.failureEpoch) {
    needsRewrite = false;  // everything the store holds is on the device again
  }
}

void PrefStore::Impl::abandonCompaction(const CompactJob& work, const std::string& why) {
  fs->remove(tempPath);
  std::lock_guard lock(mutex);
  compactRetryAt = logSize + options.compactMinBytes;
  if (work.rewrite) {
    console::warning("prefs: cannot rewrite the log after a failed sync: " + why);
    failureUnreported = true;
    syncError = why;
  } else {
    console::warning("prefs: compaction skipped, the log stays as it was: " + why);
  }
}

PrefStore::PrefStore(std::filesystem::path folder) : PrefStore(std::move(folder), Options{}) {}

PrefStore::PrefStore(std::filesystem::path folder, Options options)
    : impl_(std::make_unique<Impl>(std::move(folder), std::move(options))) {}

PrefStore::~PrefStore() {
  if (!save()) console::warning("prefs: " + shown(impl_->folder) + ": unsaved at close: " + lastError());
  if (!flush()) console::warning("prefs: " + shown(impl_->folder) + ": not synced at close: " + lastError());
}

int32_t PrefStore::getInt(std::string_view key, int32_t def) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return def;
  const auto* v = std::get_if<int32_t>(&it->second);
  return v ? *v : def;
}

float PrefStore::getFloat(std::string_view key, float def) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return def;
  const auto* v = std::get_if<float>(&it->second);
  return v ? *v : def;
}

std::string PrefStore::getString(std::string_view key, std::string_view def) const {
  auto it = impl_->values.find(key);
  if (it != impl_->values.end()) {
    if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
  }
  return std::string(def);
}

bool PrefStore::hasKey(std::string_view key) const { return impl_->values.find(key) != impl_->values.end(); }

void PrefStore::setInt(std::string_view key, int32_t value) { impl_->set(key, value); }
void PrefStore::setFloat(std::string_view key, float value) { impl_->set(key, value); }
void PrefStore::setString(std::string_view key, std::string_view value) { impl_->set(key, std::string(value)); }

void PrefStore::deleteKey(std::string_view key) {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return;
  impl_->values.erase(it);
  if (impl_->dirty.find(key) == impl_->dirty.end()) impl_->dirty.emplace(key);
}

void PrefStore::deleteAll() {
  impl_->values.clear();
  impl_->dirty.clear();
  impl_->clearPending = true;
}

bool PrefStore::save() {
  impl_->lastError.clear();
  bool wrote = impl_->writeChanges();
  bool synced = impl_->takeBackgroundFailure();
  impl_->maybeCompact();
  return wrote && synced;
}

bool PrefStore::flush() { return impl_->flush(); }

const std::string& PrefStore::lastError() const { return impl_->lastError; }

const std::filesystem::path& PrefStore::folder() const { return impl_->folder; }

bool PrefStore::folderInUse() const { return impl_->inUse; }

bool PrefStore::readOnly() const { return impl_->readOnly; }

PrefDump dumpPrefsAsJson(const std::filesystem::path& folder, std::shared_ptr<PrefFileSystem> fileSystem) {
  PrefDump out;
  if (!fileSystem) fileSystem = makePosixPrefFileSystem();
  std::filesystem::path log = folder / kLogName;
  int fd = -1;
  if (int e = fileSystem->open(log, PrefFileSystem::Mode::Read, fd)) {
    if (e == ENOENT) {
      out.ok = true;
      out.json = "{}";
    } else {
      out.error = "cannot open " + shown(log) + ": " + describeErrno(e);
    }
    return out;
  }
  OpenFile opened(fileSystem, fd);
  std::string bytes;
  if (int e = readWhole(*fileSystem, fd, bytes)) {
    out.error = "cannot read " + shown(log) + ": " + describeErrno(e);
    return out;
  }
  pref_log::Replay r = pref_log::replay(bytes);
  if (!r.headerOk) {
    out.error = shown(log) + " is " + r.problem;
    return out;
  }
  if (!r.problem.empty()) console::warning("prefs: " + shown(log) + ": " + r.problem + " (showing the rest)");

  nlohmann::json object = nlohmann::json::object();
  for (const auto& [key, value] : r.values) {
    if (const auto* i = std::get_if<int32_t>(&value)) {
      object[key] = *i;
    } else if (const auto* f = std::get_if<float>(&value)) {
      if (!std::isfinite(*f)) {
        object[key] = nullptr;
        continue;
      }
      // The shortest decimal that reads back as this float, so 0.1f shows as
      // 0.1 rather than as the double 0.10000000149011612.
      char text[32];
      auto written = std::to_chars(text, text + sizeof text, *f);
      double shortest = 0.0;
      std::from_chars(text, written.ptr, shortest);
      object[key] = shortest;
    } else {
      object[key] = std::get<std::string>(value);
    }
  }
  out.ok = true;
  out.json = object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  return out;
}

}  // namespace engine
