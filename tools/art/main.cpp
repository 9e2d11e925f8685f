// inktrail-art: see tools/art/art_tool.h.
#include <iostream>
#include <string>
#include <vector>

#include "tools/art/art_tool.h"

// Drops the program name, then returns RunArtTool's result as the exit code.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return ink::art::RunArtTool(args, std::cout, std::cerr);
}
