#pragma once
// Stored state in the persistent data folder must never brick the game.
//
// Every owner of a stored file (device ids, attribution state, the
// remote-config cache, record files, the preference log, and whatever is
// added later) follows one rule: a file that does not read is set aside
// under a name of its own, reported once on the engine console, and the
// owner goes on with its defaults. Setting aside never overwrites a file set
// aside before, so the evidence of every corruption is kept.
//
//   auto doc = readStoredJson(folder / "state.json", "Attribution");
//   if (!doc) { ...defaults... }                        // missing, or set aside and reported
//   else if (problem) setAsideStoredFile(file, "Attribution", problem);   // parsed, but wrong inside
//
// Names: "state.json" goes to "state.json.unreadable", then
// "state.json.unreadable-2", "-3", ... (the first free one).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/base/json_document.h"

namespace engine {

// The first name of the form "<file>.unreadable" or "<file>.unreadable-N"
// that is not taken. The preference store renames through its own file
// system with it.
std::filesystem::path setAsideName(const std::filesystem::path& file);

// Renames `file` to setAsideName(file), never replacing an existing file
// (even one that appears meanwhile). Answers the new path, or an empty path
// with `error` set when the file could not be moved.
std::filesystem::path setAsideFile(const std::filesystem::path& file, std::string* error = nullptr);

// Sets `file` aside and writes one warning on the engine console:
//   "<owner>: <file> <problem>; set aside as <new name>, using defaults"
// (or why it could not be moved). Answers the new path, or empty.
std::filesystem::path setAsideStoredFile(const std::filesystem::path& file, std::string_view owner,
                                         std::string_view problem);

// Reads a stored JSON document. A missing file answers none quietly; one
// that cannot be read or parsed (too large, too deep, malformed, a number
// out of range, a key twice when `limits` refuses that) is set aside with
// setAsideStoredFile and answers none.
std::optional<nlohmann::json> readStoredJson(const std::filesystem::path& file, std::string_view owner,
                                             const JsonLimits& limits = {});

}  // namespace engine
