// inktrail-texts: makes the packaged database and the language file from
// the game's texts (see game_texts.h and docs/texts.md).
//
//   inktrail-texts [--source FILE] [--resources DIR] [--check]
//
// Without --check it writes resources/Data/vek_database.db and
// resources/Data/quill_maze_language.json; with --check it writes nothing
// and exits 1 when they are not what the source makes.
// Exit codes: 0 done (or up to date), 1 differences or a bad source, 2 usage.

#include <iostream>
#include <string>
#include <vector>

#include "tools/texts/game_texts.h"

#ifndef INK_SOURCE_DIR
#define INK_SOURCE_DIR "."
#endif

int main(int argc, char** argv) {
  std::filesystem::path source = std::filesystem::path(INK_SOURCE_DIR) / "data/content/game_texts.json";
  std::filesystem::path resources = std::filesystem::path(INK_SOURCE_DIR) / "resources";
  bool check = false;
  const std::string usage = "usage: inktrail-texts [--source FILE] [--resources DIR] [--check]\n";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << usage;
      return 0;
    }
    if (arg == "--check") {
      check = true;
    } else if ((arg == "--source" || arg == "--resources") && i + 1 < argc) {
      (arg == "--source" ? source : resources) = argv[++i];
    } else {
      std::cerr << "inktrail-texts: unknown option or missing value: " << arg << "\n" << usage;
      return 2;
    }
  }
  std::vector<std::string> problems;
  std::optional<ink::texts::GameTexts> texts = ink::texts::ReadGameTexts(source, &problems);
  if (!texts) {
    for (const std::string& p : problems) std::cerr << source.string() << ": " << p << "\n";
    return 1;
  }
  if (check) {
    std::vector<std::string> differences = ink::texts::Compare(*texts, resources);
    for (const std::string& d : differences) std::cerr << d << "\n";
    if (!differences.empty()) {
      std::cerr << "run inktrail-texts to make them again\n";
      return 1;
    }
    std::cout << texts->rows.size() << " texts in " << texts->languages.size() << " languages: up to date\n";
    return 0;
  }
  std::string error;
  if (!ink::texts::WritePackaged(*texts, resources, &error)) {
    std::cerr << "inktrail-texts: " << error << "\n";
    return 1;
  }
  std::cout << texts->rows.size() << " texts in " << texts->languages.size() << " languages written to "
            << resources.string() << "/Data\n";
  return 0;
}
