#pragma once
// Helpers of the data-service tests: packaged databases made on the spot,
// and waiting for replies of a real HTTP server while frames run.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "data/db_helper.h"
#include "data/db_records.h"
#include "data/db_service.h"
#include "data/sqlite.h"

namespace test {

inline ink::DBGameLanguage TextRow(int id, std::string nameCode, ink::LanguageTable languages, int version = 1) {
  ink::DBGameLanguage row;
  row.id = id;
  row.version = version;
  row.name_code = std::move(nameCode);
  row.languages = std::move(languages);
  return row;
}

// A database file holding these rows (and version rows), as the packaging
// tool makes one.
inline void WriteDatabase(const std::filesystem::path& file, const std::vector<ink::DBGameLanguage>& rows,
                          const std::vector<ink::DBConfigVersion>& versions = {}) {
  std::filesystem::create_directories(file.parent_path());
  ink::SqliteConnection db(file);
  ink::DBService::CreateTables(db);
  ink::DBService::InsertAll<ink::DBGameLanguage>(db, rows);
  ink::DBService::InsertAll<ink::DBConfigVersion>(db, versions);
}

// The packaged copy under a resources folder.
inline std::filesystem::path PackagedDatabase(const std::filesystem::path& resourcesDir) {
  return resourcesDir / ink::DBService::PACKAGED_FOLDER / ink::DBService::DB_FILE_NAME;
}

// Runs `frame` until `done` holds; false after a generous real-time limit
// (a broken flow fails instead of hanging). Sleeps a millisecond between
// frames while a local server answers.
inline bool RunUntil(const std::function<void()>& frame, const std::function<bool()>& done,
                     std::chrono::seconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace test
