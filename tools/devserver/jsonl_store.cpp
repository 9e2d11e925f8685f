/*
 * Writes JSON documents to a text file and reads them back, with one mutex keeping a read from
 * seeing a half-finished append by the same store. No stream stays open between calls.
 */
#include "tools/devserver/jsonl_store.h"

#include <fstream>
#include <string>

#include "engine/base/json_document.h"

namespace ink::devserver {

JsonLinesStore::JsonLinesStore(std::filesystem::path file) : file_(std::move(file)) {}

bool JsonLinesStore::append(const nlohmann::json& document) {
  // dump() without an indent escapes newlines inside strings, so a document cannot spread over two
  // lines and break readAll().
  const std::string line = document.dump() + "\n";
  std::lock_guard lock(mutex_);
  std::ofstream out(file_, std::ios::binary | std::ios::app);
  if (!out) {
    return false;
  }
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
  out.flush();
  return static_cast<bool>(out);
}

std::vector<nlohmann::json> JsonLinesStore::readAll() const {
  std::vector<nlohmann::json> documents;
  std::lock_guard lock(mutex_);
  std::ifstream in(file_, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    engine::JsonReadResult document = engine::parseJson(line, file_.string());
    if (document) {
      documents.push_back(std::move(*document.value));
    }
  }
  return documents;
}

}  // namespace ink::devserver
