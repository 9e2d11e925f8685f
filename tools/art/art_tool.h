#pragma once
// inktrail-art: the art of the main game screen, made from code.
//
//   inktrail-art generate [--out DIR]      writes every asset under DIR (default: the project's resources)
//   inktrail-art check [--resources DIR]   exit 1 when a file there is not what the generator makes
//   inktrail-art list                      every asset: resource path, size, origin, animations
//   inktrail-art preview [--out DIR] [--resources DIR] [--only NAME]...
//                                          key frames and screens as PNGs (default DIR: build/art-preview)
//
// Files whose text is unchanged are left alone.

#include <iosfwd>
#include <string>
#include <vector>

namespace ink::art {

int RunArtTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ink::art
