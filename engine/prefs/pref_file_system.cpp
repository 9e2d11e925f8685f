/*
 * Carries out file operations through POSIX calls and reports each outcome as 0 or an errno value.
 * The implementing class has no fields; callers keep the descriptor that open hands out and pass
 * it to the later calls. Reads and writes take explicit offsets, so they neither use nor move the
 * descriptor's file position. Locking sits in the base class, and describeErrno turns a returned
 * code into text.
 */
#include "engine/prefs/pref_file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace engine {

namespace {

class PosixPrefFileSystem final : public PrefFileSystem {
 public:
  int open(const std::filesystem::path& path, Mode mode, int& fd) override {
    // Close-on-exec keeps a program started by this process from inheriting the descriptor, and
    // with it a flock lock that would outlast our own close.
    int flags = O_CLOEXEC;
    switch (mode) {
      case Mode::Read: flags |= O_RDONLY; break;
      case Mode::Create: flags |= O_RDWR | O_CREAT; break;
      case Mode::Replace: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
      case Mode::Directory: flags |= O_RDONLY | O_DIRECTORY; break;
    }
    for (;;) {
      fd = ::open(path.c_str(), flags, 0644);
      if (fd >= 0) return 0;
      if (errno != EINTR) return errno;
    }
  }

  // Not retried on EINTR: Linux has already released the descriptor by then, and a second close
  // could hit one that another thread just opened.
  int close(int fd) override { return ::close(fd) == 0 ? 0 : errno; }

  int size(int fd, uint64_t& bytes) override {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    bytes = static_cast<uint64_t>(st.st_size);
    return 0;
  }

  int read(int fd, uint64_t offset, size_t count, std::string& out) override {
    size_t start = out.size();
    // Grows to the full request, trimmed below to what arrived: 10 bytes held, count 100 and 30
    // left in the file gives 110, then 40.
    out.resize(start + count);
    size_t done = 0;
    while (done < count) {
      ssize_t n = ::pread(fd, out.data() + start + done, count - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        int error = errno;
        out.resize(start + done);
        return error;
      }
      if (n == 0) break;  // end of file
      done += static_cast<size_t>(n);
    }
    out.resize(start + done);
    return 0;
  }

  int write(int fd, uint64_t offset, std::string_view data) override {
    size_t done = 0;
    while (done < data.size()) {
      ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      // No progress and no errno to report; trying again could loop forever.
      if (n == 0) return EIO;
      done += static_cast<size_t>(n);
    }
    return 0;
  }

  int truncate(int fd, uint64_t bytes) override {
    for (;;) {
      if (::ftruncate(fd, static_cast<off_t>(bytes)) == 0) return 0;
      if (errno != EINTR) return errno;
    }
  }

  int sync(int fd) override {
    for (;;) {
      if (::fsync(fd) == 0) return 0;
      if (errno != EINTR) return errno;
    }
  }

  int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }

  int remove(const std::filesystem::path& path) override {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
  }

  int makeDirectories(const std::filesystem::path& path) override {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (!ec) return 0;
    // Values from these two categories are errno numbers on POSIX; another category's number would
    // mislead the caller.
    return ec.category() == std::generic_category() || ec.category() == std::system_category() ? ec.value() : EIO;
  }
};

}  // namespace

int PrefFileSystem::lockExclusive(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    // POSIX lets these two codes differ, so callers need test only EWOULDBLOCK for a held lock.
    if (errno != EINTR) return errno == EAGAIN ? EWOULDBLOCK : errno;
  }
}

std::shared_ptr<PrefFileSystem> makePosixPrefFileSystem() {
  return std::make_shared<PosixPrefFileSystem>();
}

std::string describeErrno(int error) {
  std::string text = std::generic_category().message(error);
  const char* name = nullptr;
  switch (error) {
    case ENOSPC: name = "ENOSPC"; break;
    case EIO: name = "EIO"; break;
    case EACCES: name = "EACCES"; break;
    case EROFS: name = "EROFS"; break;
    case ENOENT: name = "ENOENT"; break;
    case EDQUOT: name = "EDQUOT"; break;
    case EWOULDBLOCK: name = "EWOULDBLOCK"; break;
    // Other codes get the message without a symbolic name.
    default: break;
  }
  if (name) text += std::string(" (") + name + ")";
  return text;
}

}  // namespace engine
