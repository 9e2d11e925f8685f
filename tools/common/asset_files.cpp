/*
 * Compares a target's present bytes with the new text, then writes a sibling temporary file and
 * renames it over the target, so a failed write leaves the old file as it was.
 */
#include "tools/common/asset_files.h"

#include <fstream>
#include <ostream>
#include <sstream>

namespace ink::tools {

namespace fs = std::filesystem;

std::optional<std::string> ReadFileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return s.str();
}

bool WriteIfChanged(const fs::path& file, const std::string& text, int* written, std::ostream& err,
                    const std::string& tool) {
  std::error_code ec;
  if (fs::exists(file, ec)) {
    const std::optional<std::string> old = ReadFileText(file);
    if (old && *old == text) return true;
  }
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  const fs::path temp = file.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    // A failed open leaves the stream in a failed state, so it is caught here together with a
    // write the disk refused.
    if (!out.flush()) {
      err << tool << ": cannot write " << temp.string() << "\n";
      fs::remove(temp, ec);
      return false;
    }
  }
  // The inner scope has closed the stream, so the complete text is in the temporary file before it
  // takes the target's name.
  fs::rename(temp, file, ec);
  if (ec) {
    err << tool << ": cannot replace " << file.string() << ": " << ec.message() << "\n";
    fs::remove(temp, ec);
    return false;
  }
  if (written) ++*written;
  return true;
}

}  // namespace ink::tools
