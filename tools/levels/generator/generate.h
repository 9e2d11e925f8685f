#pragma once
// The level generator: the figure catalogue made into level assets, their
// pictures and the level table.
//
//   inktrail-levels generate [--out DIR] [--check] [--list] [--keep-going]
//
// (--resources DIR is the same as --out DIR; the default is the project's
// resources folder.) --check only checks the figures, --list prints the
// play order, --keep-going writes even when a figure breaks a rule.
//
// writes DIR/Levels/LV_n.json, DIR/Anim/Levels/LV_n_before.json and
// _after.json for the generated assets (from kFirstGeneratedAsset on) and
// DIR/Prefabs/Manager/LevelConfigManager.json, the play order: assets 1..3
// (the tutorials, made by hand) first, then the generated ones from easy to
// hard. Files whose text is unchanged are left alone.

#include <iosfwd>
#include <string>
#include <vector>

#include "tools/levels/generator/art.h"
#include "tools/levels/generator/figure.h"

namespace ink::levels {

// The rules a figure must keep; one line per broken rule, empty when sound.
std::vector<std::string> CheckFigure(const Figure& f);

// Proper crossings of the route with itself.
int Crossings(const Figure& f);
// Higher is harder: more points, crossings, bends, open routes.
float Difficulty(const Figure& f);

struct Placement {
  int asset = 0;  // asset number
  int level = 0;  // place in the play order
  Clue clue = Clue::Dotted;
};
// Places every figure of the catalogue (in catalogue order) in the play
// order: bands of similar difficulty, the kinds taking turns inside each.
std::vector<Placement> PlayOrder(const std::vector<Figure>& catalogue);
Clue ClueForLevel(int level);

// The level asset document of a figure.
OrderedJson LevelAsset(const Figure& f, const Placement& p);

int RunGenerate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ink::levels
