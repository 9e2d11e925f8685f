// inktrail-levels: checks, pictures and solutions of the game's level assets (see level_tool.h).
#include <iostream>
#include <string>
#include <vector>

#include "tools/levels/level_tool.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return ink::levels::RunLevelTool(args, std::cout, std::cerr);
}
