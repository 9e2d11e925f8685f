#pragma once
// The preference store's window on the file system.
//
// PrefStore does every file operation through this interface so that tests
// can swap in one that fails (a full disk on write, an I/O error on sync).
// The real one is makePosixPrefFileSystem(). Each call answers 0 on success
// or an errno value (ENOSPC, EIO, ...). Implementations must be safe to call
// from several threads at once: the store writes from its owner's thread and
// syncs and compacts from its background thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class PrefFileSystem {
 public:
  enum class Mode {
    Read,       // read only; the file must exist
    Create,     // read-write; created (empty) when missing
    Replace,    // read-write; created, or emptied when it exists
    Directory,  // a directory, opened only to sync it
  };

  virtual ~PrefFileSystem() = default;

  virtual int open(const std::filesystem::path& path, Mode mode, int& fd) = 0;
  virtual int close(int fd) = 0;
  virtual int size(int fd, uint64_t& bytes) = 0;
  // Appends up to `count` bytes read at `offset` to `out`; fewer only at the end of the file.
  virtual int read(int fd, uint64_t offset, size_t count, std::string& out) = 0;
  // Writes all of `data` at `offset`. On failure a prefix of it may have reached the file.
  virtual int write(int fd, uint64_t offset, std::string_view data) = 0;
  virtual int truncate(int fd, uint64_t bytes) = 0;
  // Blocks until the file's data (or a directory's entries) is on the storage device.
  virtual int sync(int fd) = 0;
  // Atomically replaces `to` with `from`.
  virtual int rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Removes a file; a missing one answers ENOENT.
  virtual int remove(const std::filesystem::path& path) = 0;
  // Creates a directory and its missing parents; an existing one is fine.
  virtual int makeDirectories(const std::filesystem::path& path) = 0;
  // Takes an exclusive lock on an open file or directory, held until it is
  // closed; EWOULDBLOCK at once when another open of it (in any process)
  // holds the lock. The default is flock(2), right for every file system
  // whose descriptors are real ones.
  virtual int lockExclusive(int fd);
};

// The real file system (open/pread/pwrite/fsync/rename). Stateless, shared.
std::shared_ptr<PrefFileSystem> makePosixPrefFileSystem();

// "No space left on device (ENOSPC)" style text for an errno value.
std::string describeErrno(int error);

}  // namespace engine
