/*
 * Checks the JSON source of the game's texts, then turns it into a database and a language file or
 * compares it with the ones on disk. ReadGameTexts gathers problems instead of stopping at the
 * first bad row, and hands out a GameTexts only when there are none. The writers lean on that:
 * LanguageFileText looks up every listed language in each row without testing for it.
 * WritePackaged and Compare share LanguageFileText, so the check expects the very text that is
 * written. Each output is built under a .new name and then renamed into place.
 */
#include "tools/texts/game_texts.h"

#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "data/db_service.h"
#include "data/sqlite.h"
#include "engine/base/json_document.h"

namespace ink::texts {

namespace {

// The {n} placeholders of a text, as a sorted set. (Scanned by hand:
// GCC 12's <regex> raises -Wmaybe-uninitialized false alarms.)
std::set<std::string> Placeholders(const std::string& text) {
  // "{0} of {12}" gives {0} and {12}, while "{}" and "{name}" give nothing, as at least one digit
  // is needed. Being a set, it ignores order and repeats, so a translation may move a placeholder
  // or use it twice.
  std::set<std::string> found;
  for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
    size_t end = open + 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end > open + 1 && end < text.size() && text[end] == '}') found.insert(text.substr(open, end - open + 1));
  }
  return found;
}

bool ValidId(const std::string& id) {
  if (id.empty()) return false;
  for (char c : id) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// tolower is undefined for negative values other than EOF, so bytes above 127 go through unsigned
// char first.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::optional<GameTexts> ReadGameTexts(const std::filesystem::path& source, std::vector<std::string>* problems) {
  std::vector<std::string> found;
  auto problem = [&](std::string text) { found.push_back(std::move(text)); };
  // Without this option a plain parse would keep just one of two equal keys, and a text given
  // twice in a row would go unnoticed.
  engine::JsonReadResult doc = engine::readJsonFile(source, {.rejectDuplicateKeys = true});
  if (!doc) {
    if (problems) *problems = {doc.error};
    return std::nullopt;
  }
  const nlohmann::json& root = *doc.value;
  GameTexts texts;
  if (engine::jsonString(root, "format", "") != "inktrail.texts" || engine::jsonInt(root, "version", 0) != 1) {
    problem("not a game-texts document (format \"inktrail.texts\", version 1)");
  }
  if (root.contains("languages") && root["languages"].is_array()) {
    for (const nlohmann::json& code : root["languages"]) {
      if (code.is_string() && !code.get<std::string>().empty()) texts.languages.push_back(code.get<std::string>());
      else problem("\"languages\" holds " + engine::describeJson(code) + ", not a language code");
    }
  }
  if (std::find(texts.languages.begin(), texts.languages.end(), "en") == texts.languages.end()) {
    problem("\"languages\" must list en (the fall-back of every text)");
  }
  if (!root.contains("texts") || !root["texts"].is_array()) {
    problem("no \"texts\" list");
  } else {
    std::set<int> ids;
    std::set<std::string> codes;
    for (const nlohmann::json& item : root["texts"]) {
      std::string why;
      std::optional<DBGameLanguage> row = DBGameLanguage::FromJson(item, &why);
      if (!row) {
        problem(why);
        continue;
      }
      const std::string& id = row->name_code;
      // An id of 0 or below stops at the first test and is not recorded; insert reports false for
      // an id that an earlier row took.
      if (row->id <= 0 || !ids.insert(row->id).second) problem(id + ": the id " + std::to_string(row->id) + " is not above 0 or not unique");
      if (!ValidId(id)) problem(id + ": a text id is lower-case letters, digits and _");
      // Compared in lower case, so "Menu_ok" after "menu_ok" is reported as a repeat as well as
      // for its capital.
      if (!codes.insert(Lower(id)).second) problem(id + ": the text id is given twice");
      // Rows that pass this point have a language table, which LanguageFileText dereferences
      // without asking.
      if (!row->languages) {
        problem(id + ": no \"languages\"");
        continue;
      }
      const LanguageTable& table = *row->languages;
      const auto en = table.find("en");
      // With no en text the expected set is empty, so a placeholder in another language is then
      // reported too.
      const std::set<std::string> expected = en == table.end() ? std::set<std::string>{} : Placeholders(en->second);
      for (const std::string& code : texts.languages) {
        auto it = table.find(code);
        if (it == table.end() || it->second.empty()) {
          problem(id + ": no " + code + " text");
        } else if (Placeholders(it->second) != expected) {
          problem(id + ": the " + code + " text has other placeholders than the en text");
        }
      }
      // The loop above finds listed languages that the row lacks; this one finds languages the row
      // has but the list does not.
      for (const auto& entry : table) {
        if (std::find(texts.languages.begin(), texts.languages.end(), entry.first) == texts.languages.end()) {
          problem(id + ": the language " + entry.first + " is not listed in \"languages\"");
        }
      }
      // The move has to come last, because id and table refer into the row.
      texts.rows.push_back(std::move(*row));
    }
  }
  // Rows with problems were added as well, so a single problem discards the whole result. On
  // success the caller's problems list is left untouched.
  if (!found.empty()) {
    if (problems) *problems = std::move(found);
    return std::nullopt;
  }
  return texts;
}

std::string LanguageFileText(const GameTexts& texts) {
  // ordered_json keeps the order of insertion, where the plain json type would sort the keys and
  // lose the source order.
  nlohmann::ordered_json file = nlohmann::ordered_json::object();
  for (const DBGameLanguage& row : texts.rows) {
    nlohmann::ordered_json entry = nlohmann::ordered_json::object();
    for (const std::string& code : texts.languages) entry[code] = row.languages->at(code);
    file[row.name_code] = std::move(entry);
  }
  return file.dump(2) + "\n";
}

bool WriteDatabase(const GameTexts& texts, const std::filesystem::path& file, std::string* error) {
  const std::filesystem::path temp = file.string() + ".new";
  std::error_code ec;
  // Clears what an interrupted run may have left, so that the build starts from an empty database.
  // A missing file is no error here.
  std::filesystem::remove(temp, ec);
  try {
    {
      // The inner scope ends the connection before the rename, so the file is closed when it takes
      // its final name.
      SqliteConnection db(temp);
      // A rollback journal is deleted after each transaction, so the database stands as one file,
      // with no write-ahead log beside it.
      db.exec("PRAGMA journal_mode=DELETE");
      DBService::CreateTables(db);
      DBService::InsertAll<DBGameLanguage>(db, texts.rows);
      db.exec("VACUUM");
    }
    std::filesystem::rename(temp, file);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    std::filesystem::remove(temp, ec);
    return false;
  }
}

std::optional<std::vector<DBGameLanguage>> ReadDatabaseRows(const std::filesystem::path& file, std::string* error) {
  std::error_code ec;
  // SQLite can create a missing file on opening, so its absence is settled first.
  if (!std::filesystem::is_regular_file(file, ec)) {
    if (error) *error = "no file " + file.string();
    return std::nullopt;
  }
  try {
    SqliteConnection db(file);
    return DBService::ReadAll<DBGameLanguage>(db);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

std::vector<std::string> Compare(const GameTexts& texts, const std::filesystem::path& resourcesDir) {
  std::vector<std::string> differences;
  std::string error;
  std::optional<std::vector<DBGameLanguage>> stored = ReadDatabaseRows(resourcesDir / DATABASE_FILE, &error);
  if (!stored) {
    differences.push_back(std::string(DATABASE_FILE) + ": " + error);
  } else {
    std::vector<DBGameLanguage> expected = texts.rows;
    // Rows are paired by position below, so both lists must run in id order. The copy leaves the
    // source order in texts as it was.
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    for (size_t i = 0; i < std::max(expected.size(), stored->size()); ++i) {
      if (i >= stored->size()) {
        differences.push_back(std::string(DATABASE_FILE) + ": lacks " + expected[i].name_code);
      } else if (i >= expected.size()) {
        differences.push_back(std::string(DATABASE_FILE) + ": has " + (*stored)[i].name_code + ", which the source does not");
      } else if (!(expected[i] == (*stored)[i])) {
        differences.push_back(std::string(DATABASE_FILE) + ": the row " + expected[i].name_code + " differs");
      }
    }
  }
  // Binary mode keeps line ends as stored. A file that cannot be opened fails the stream and
  // counts as a difference.
  std::ifstream in(resourcesDir / LANGUAGE_FILE, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in || text.str() != LanguageFileText(texts)) {
    differences.push_back(std::string(LANGUAGE_FILE) + ": not what the source makes");
  }
  return differences;
}

bool WritePackaged(const GameTexts& texts, const std::filesystem::path& resourcesDir, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(resourcesDir / "Data", ec);
  // The database goes first; if the language file then fails, the new database stays in place
  // beside the old language file.
  if (!WriteDatabase(texts, resourcesDir / DATABASE_FILE, error)) return false;
  const std::filesystem::path file = resourcesDir / LANGUAGE_FILE;
  const std::filesystem::path temp = file.string() + ".new";
  {
    // The scope closes the stream, and so flushes it, before the rename.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << LanguageFileText(texts);
    if (!out) {
      if (error) *error = "cannot write " + temp.string();
      return false;
    }
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    if (error) *error = "cannot rename " + temp.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace ink::texts
