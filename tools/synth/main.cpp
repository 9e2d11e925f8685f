// inktrail-synth: renders the game's sound clips (see cli.h).

#include <iostream>
#include <string>
#include <vector>

#include "tools/synth/cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return ink::synth::runSynthCommand(args, std::cout, std::cerr);
}
