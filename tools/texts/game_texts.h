#pragma once
// The game's texts: one readable source, data/content/game_texts.json
// (docs/texts.md), from which `inktrail-texts` makes the two packaged files
// the game reads:
//
//   resources/Data/vek_database.db          the packaged local database: one
//                                           DBGameLanguage row per text, no
//                                           version rows (a fresh install asks
//                                           the data service for everything)
//   resources/Data/quill_maze_language.json the language file: text id ->
//                                           {language code -> text}
//
// The source is checked before anything is written: a document of format
// "inktrail.texts", a list of language codes with "en", and rows with a
// unique id above 0, a unique lower-case name_code ([a-z0-9_]+), a text in
// every listed language (nothing else, nothing empty) and the same {n}
// placeholders as the English text.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/db_records.h"

namespace ink::texts {

struct GameTexts {
  std::vector<std::string> languages;
  std::vector<DBGameLanguage> rows;
};

// Reads and checks the source; none (with every problem found) when it does
// not pass.
std::optional<GameTexts> ReadGameTexts(const std::filesystem::path& source, std::vector<std::string>* problems);

// The language file's text (deterministic: rows in source order, languages
// in the listed order, two-space indent, final newline).
std::string LanguageFileText(const GameTexts& texts);

// Writes the packaged database to `file` (through a temporary file beside
// it); false with the reason in `error` on failure.
bool WriteDatabase(const GameTexts& texts, const std::filesystem::path& file, std::string* error);

// The language rows of a database file; none (with the reason) when it
// cannot be read.
std::optional<std::vector<DBGameLanguage>> ReadDatabaseRows(const std::filesystem::path& file, std::string* error);

// What differs between the source and the packaged files under
// `resourcesDir` (empty when they match). The database is compared by its
// rows (id, version, name_code and every translation), the language file by
// its text.
std::vector<std::string> Compare(const GameTexts& texts, const std::filesystem::path& resourcesDir);

// Writes both packaged files under `resourcesDir`.
bool WritePackaged(const GameTexts& texts, const std::filesystem::path& resourcesDir, std::string* error);

constexpr const char* DATABASE_FILE = "Data/vek_database.db";
constexpr const char* LANGUAGE_FILE = "Data/quill_maze_language.json";

}  // namespace ink::texts
