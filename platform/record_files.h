#pragma once
// Files the stand-ins keep in the persistent data folder: JSON-lines
// records, documents replaced atomically, and the UTF-8 checks the limits
// need. Nothing here locks; each owner serialises its own calls.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

// True when `text` is well-formed UTF-8.
bool isValidUtf8(std::string_view text);
// Characters (code points) of well-formed UTF-8 text; bytes otherwise.
size_t utf8Length(std::string_view text);

// Dumps as one line; malformed UTF-8 in strings is replaced, never thrown.
std::string dumpLine(const nlohmann::ordered_json& value);

// Writes `content` to `file` through a temporary file beside it and a
// rename, so a reader sees the old or the new document, never a torn one.
// Creates the folder. Answers an error text, empty on success.
std::string writeFileAtomically(const std::filesystem::path& file, std::string_view content);

// Reads a JSON document (bounded, see engine/base/json_document.h). nullopt
// when the file is missing; nullopt and an error text when it cannot be
// read or parsed. Stored state that must never brick the game goes through
// engine::readStoredJson (engine/base/stored_file.h) instead, which sets a
// bad file aside.
std::optional<nlohmann::json> readJsonFile(const std::filesystem::path& file, std::string* error);

// Sees every record the stand-ins write, as it is written: the file and
// the line appended or the whole document. A debugging and test aid (the
// order in which the services were reached, across all of them); none by
// default. Calls are serialised, from whichever thread writes; the watcher
// must not write records itself.
using RecordWatcher = std::function<void(const std::filesystem::path& file, std::string_view content)>;
// Sets the watcher (an empty one stops watching); answers the previous one.
RecordWatcher setRecordWatcher(RecordWatcher watcher);

// An append-only JSON-lines record of one run. open() moves the record of
// the previous run aside to "<stem>.previous<ext>" (replacing an older one)
// and starts an empty file. Each line is flushed as it is written.
class JsonLinesFile {
 public:
  // Answers an error text, empty on success. On failure appends are dropped.
  std::string open(const std::filesystem::path& file);
  // Answers false when the line could not be written.
  bool append(const nlohmann::ordered_json& line);
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::ofstream out_;
};

}  // namespace platform
