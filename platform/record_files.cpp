/*
 * Writes and reads JSON records and checks UTF-8 one decoded sequence at a time. Whole documents
 * go through a temporary file and a rename, while line records are appended to an open stream and
 * flushed. Both kinds of write first show their content to one process-wide watcher, whose mutex
 * is the only lock here.
 */
#include "platform/record_files.h"

#include <mutex>
#include <system_error>

#include "engine/base/json_document.h"
#include "engine/base/utf8.h"

namespace platform {

namespace {

// Length of the UTF-8 sequence starting at `i`, 0 when it is malformed.
size_t sequenceLength(std::string_view text, size_t i) { return engine::decodeUtf8(text.substr(i)).second; }

}  // namespace

bool isValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t n = sequenceLength(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

size_t utf8Length(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++count) {
    const size_t n = sequenceLength(text, i);
    // One malformed sequence drops the count so far and answers the byte length instead;
    // well-formed "é!" takes 3 bytes and counts 2.
    if (n == 0) return text.size();
    i += n;
  }
  return count;
}

std::string dumpLine(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

namespace {

struct RecordWatch {
  std::mutex mutex;
  RecordWatcher watcher;
};
RecordWatch& recordWatch() {
  static RecordWatch w;
  return w;
}
void notifyRecordWatcher(const std::filesystem::path& file, std::string_view content) {
  RecordWatch& w = recordWatch();
  // Held while the watcher runs, so a watcher that wrote a record or set another watcher would
  // lock this mutex a second time on its own thread.
  std::lock_guard lock(w.mutex);
  if (w.watcher) w.watcher(file, content);
}

}  // namespace

RecordWatcher setRecordWatcher(RecordWatcher watcher) {
  RecordWatch& w = recordWatch();
  std::lock_guard lock(w.mutex);
  std::swap(w.watcher, watcher);
  return watcher;
}

std::string writeFileAtomically(const std::filesystem::path& file, std::string_view content) {
  notifyRecordWatcher(file, content);
  std::error_code ec;
  if (file.has_parent_path()) {
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return "cannot create " + file.parent_path().string() + ": " + ec.message();
  }
  std::filesystem::path temp = file;
  // In the same folder, so the rename stays on one file system; two overlapping writes of one file
  // would share this name.
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot write " + temp.string();
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Closed before the check, because a full disk may show only when the buffer is flushed.
    out.close();
    if (!out) {
      std::filesystem::remove(temp, ec);
      return "cannot write " + temp.string();
    }
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return "cannot replace " + file.string() + ": " + ec.message();
  }
  return {};
}

std::optional<nlohmann::json> readJsonFile(const std::filesystem::path& file, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  engine::JsonReadResult read = engine::readJsonFile(file);
  if (!read) {
    if (error) *error = read.error;
    return std::nullopt;
  }
  return std::move(read.value);
}

std::string JsonLinesFile::open(const std::filesystem::path& file) {
  path_ = file;
  out_.close();
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return "cannot create " + file.parent_path().string() + ": " + ec.message();
  if (std::filesystem::exists(file, ec)) {
    // For "log.jsonl" this builds "log.previous.jsonl"; the rename must come before the truncating
    // open, which would empty the old record.
    std::filesystem::path previous = file.parent_path() / file.stem();
    previous += ".previous";
    previous += file.extension();
    std::filesystem::rename(file, previous, ec);
    if (ec) return "cannot move " + file.string() + " aside: " + ec.message();
  }
  out_.open(file, std::ios::binary | std::ios::trunc);
  if (!out_) return "cannot write " + file.string();
  return {};
}

bool JsonLinesFile::append(const nlohmann::ordered_json& line) {
  if (!out_.is_open()) return false;
  const std::string text = dumpLine(line);
  notifyRecordWatcher(path_, text);
  // A failed write leaves the stream in its error state, so later appends answer false too.
  out_ << text << '\n';
  out_.flush();
  return static_cast<bool>(out_);
}

}  // namespace platform
