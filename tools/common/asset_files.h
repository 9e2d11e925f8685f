#pragma once
// Writing generated assets: a file is replaced (through a temporary file
// beside it) only when its text differs, so unchanged assets keep their
// times and a regeneration shows only real changes.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace ink::tools {

// The file's bytes, or none when it cannot be read.
std::optional<std::string> ReadFileText(const std::filesystem::path& file);

// Writes `text` to `file` (making its folder) unless the file already holds
// exactly that text. Counts a write in `*written`. On failure answers false
// and writes one line naming the file to `err`, prefixed by `tool`.
bool WriteIfChanged(const std::filesystem::path& file, const std::string& text, int* written, std::ostream& err,
                    const std::string& tool);

}  // namespace ink::tools
