/*
 * Copies a file through a temporary neighbour, so the destination changes only in the final
 * rename. Bytes pass chunk by chunk between two descriptors, and the order write, fsync, close,
 * rename, folder fsync must be kept. The descriptors have an owner that closes them on early
 * returns. A failure puts the system's reason into the caller's string.
 */
#include "data/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace ink {

namespace {

bool CopyFail(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
  return false;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Gives up the descriptor before closing it, so the destructor cannot close the same number
  // twice.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// write may take fewer bytes than asked: when 4096 of 65536 go out, the loop continues with the
// other 61440. A call interrupted by a signal (EINTR) is repeated.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

std::filesystem::path PartialCopyName(const std::filesystem::path& destination) {
  std::string name = ".";
  name += destination.filename().string();
  name += ".part";
  return destination.parent_path() / name;
}

bool DurableCopy(const std::filesystem::path& source, const std::filesystem::path& destination, std::string* error,
                 const std::function<bool(size_t)>& progress, size_t chunkBytes) {
  if (chunkBytes == 0) chunkBytes = 64 * 1024;
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return CopyFail(error, "cannot read " + source.string());
  const std::filesystem::path part = PartialCopyName(destination);
  Fd out(::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (out.get() < 0) return CopyFail(error, "cannot write " + part.string());

  std::vector<char> buffer(chunkBytes);
  size_t written = 0;
  for (;;) {
    const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return CopyFail(error, "cannot read " + source.string());
    }
    if (got == 0) break;
    if (!WriteAll(out.get(), buffer.data(), static_cast<size_t>(got))) return CopyFail(error, "cannot write " + part.string());
    written += static_cast<size_t>(got);
    if (progress && !progress(written)) {
      if (error) *error = "copy stopped after " + std::to_string(written) + " bytes";
      return false;
    }
  }
  // Must come before the rename, or a power cut could leave the final name on data that never
  // reached the disk.
  if (::fsync(out.get()) != 0) return CopyFail(error, "cannot flush " + part.string());
  if (!out.close()) return CopyFail(error, "cannot close " + part.string());
  if (::rename(part.c_str(), destination.c_str()) != 0) return CopyFail(error, "cannot rename to " + destination.string());
  // The rename is an entry of the folder: flush that as well.
  std::filesystem::path folder = destination.parent_path();
  // A bare file name has an empty parent path, which open would refuse.
  if (folder.empty()) folder = ".";
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return true;
}

}  // namespace ink
