#include "engine/base/stored_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "engine/base/console.h"

namespace engine {
namespace {

constexpr int kMaxSetAside = 10000;  // names tried before giving up

std::filesystem::path candidate(const std::filesystem::path& file, int n) {
  std::filesystem::path p = file;
  p += n == 1 ? std::string(".unreadable") : ".unreadable-" + std::to_string(n);
  return p;
}

bool taken(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found;
}

// rename() that fails with EEXIST instead of replacing `to`.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  // File systems without RENAME_NOREPLACE: a hard link fails on an existing name too.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return 0;
  }
  if (errno == EEXIST) return EEXIST;
  // No hard links either (FAT): check, then rename.
  if (taken(to)) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::filesystem::path setAsideName(const std::filesystem::path& file) {
  for (int n = 1; n <= kMaxSetAside; ++n) {
    std::filesystem::path p = candidate(file, n);
    if (!taken(p)) return p;
  }
  return candidate(file, kMaxSetAside + 1);
}

std::filesystem::path setAsideFile(const std::filesystem::path& file, std::string* error) {
  int last = 0;
  for (int n = 1; n <= kMaxSetAside; ++n) {
    const std::filesystem::path p = candidate(file, n);
    if (taken(p)) continue;
    last = renameNoReplace(file, p);
    if (last == 0) return p;
    if (last != EEXIST) break;  // taken meanwhile: try the next name
  }
  if (error) {
    *error = last == 0 ? std::string("too many files set aside already") : std::string(std::strerror(last));
  }
  return {};
}

std::filesystem::path setAsideStoredFile(const std::filesystem::path& file, std::string_view owner,
                                         std::string_view problem) {
  std::string error;
  const std::filesystem::path aside = setAsideFile(file, &error);
  std::string line(owner);
  line += ": ";
  line += file.string();
  line += ' ';
  line += problem;
  if (aside.empty()) {
    line += "; it cannot be set aside (" + error + "), using defaults";
  } else {
    line += "; set aside as " + aside.filename().string() + ", using defaults";
  }
  console::warning(line);
  return aside;
}

std::optional<nlohmann::json> readStoredJson(const std::filesystem::path& file, std::string_view owner,
                                             const JsonLimits& limits) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(file, ec);
  if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
  JsonReadResult read = readJsonFile(file, limits);
  if (read) return std::move(read.value);
  // readJsonFile names the file first: keep only what follows it.
  std::string problem = read.error;
  const std::string prefix = file.string() + ": ";
  if (problem.rfind(prefix, 0) == 0) problem.erase(0, prefix.size());
  setAsideStoredFile(file, owner, "does not read (" + problem + ")");
  return std::nullopt;
}

}  // namespace engine
