#pragma once
// The inktrail-synth command line:
//
//   inktrail-synth --out DIR [--only NAME]...   render clips into DIR/<path>.wav
//   inktrail-synth --list                       print name, file, length kind, recipe
//
// DIR is normally resources/Audio. Without --only every clip is written.
// Answers the process exit code: 0 done, 1 a file could not be written,
// 2 a usage error.

#include <ostream>
#include <string>
#include <vector>

namespace ink::synth {

int runSynthCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ink::synth
