#pragma once
// An append-only file of JSON documents, one compact document per line.
// Safe to use from several threads at once (one lock around the file); the
// file is opened for each call, so it may be inspected or removed while the
// server runs. Lines written by earlier runs are kept and listed.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <mutex>
#include <vector>

namespace ink::devserver {

class JsonLinesStore {
 public:
  explicit JsonLinesStore(std::filesystem::path file);

  // Appends one line and flushes it; answers false when the line could not
  // be written completely.
  bool append(const nlohmann::json& document);

  // Every stored document in the order written; none when the file is
  // missing. A line that does not parse (a torn write) is skipped.
  std::vector<nlohmann::json> readAll() const;

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  mutable std::mutex mutex_;
};

}  // namespace ink::devserver
