/*
 * Turns the figure catalogue into level assets, their before and after skeletons and the level
 * table. RunGenerate drives the work: CheckFigure reports broken rules, PlayOrder ranks the
 * figures by Difficulty, which in turn counts Crossings, and LevelAsset and the skeleton builders
 * then supply the text to write. A figure and its Placement are matched by catalogue index alone,
 * so neither vector may be reordered between those steps. The geometry helpers work in world units
 * and carry small tolerances against float rounding.
 */
#include "tools/levels/generator/generate.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "engine/core/serialization.h"
#include "gameplay/game_config.h"
#include "tools/common/asset_files.h"
#include "tools/levels/level_rules.h"

#ifndef INK_LEVELGEN_RESOURCES
// Used when the build defines no folder; being relative, it is resolved against the working
// directory.
#define INK_LEVELGEN_RESOURCES "resources"
#endif

namespace ink::levels {
namespace {

namespace fs = std::filesystem;

// Both the number of rows in the level table and the highest asset number a figure can take.
constexpr int kMaxLevel = 115;
// Generated figures start at level kTutorials + 1, which leaves the first three table rows to
// assets 1 to 3.
constexpr int kTutorials = 3;
// How far the picture may reach from the origin on either side. CheckFigure's message spells these
// limits out as text, so change both together.
constexpr float kArtRangeX = 2.9f, kArtRangeY = 3.9f;
// The tunable that limits a stroke's length, at its built-in default (no
// remote value is ever loaded here).
const float kLengthFactor = GameConfig::CF_PATH_LENGTH_MAX;

double D(float v) { return static_cast<double>(v); }

// The attribute lets the compiler check the arguments against the format. Text beyond 199
// characters is cut off by vsnprintf rather than overrunning the buffer.
__attribute__((format(printf, 1, 2))) std::string fmt(const char* f, ...) {
  char buf[200];
  va_list args;
  va_start(args, f);
  std::vsnprintf(buf, sizeof buf, f, args);
  va_end(args);
  return buf;
}

// The way back is counted for open routes too. Two points 3 apart give 3 + 3 = 6; a single point
// or none gives 0.
float perimeter(const std::vector<Vec2>& pts) {
  // As the level computes its reference length: each point to the next,
  // then the last back to the first.
  float length = 0;
  for (size_t i = 0; i + 1 < pts.size(); ++i) length += Vec2::distance(pts[i], pts[i + 1]);
  if (pts.size() > 1) length += Vec2::distance(pts.back(), pts.front());
  return length;
}

float polylineLength(const std::vector<Vec2>& pts) {
  float length = 0;
  for (size_t i = 1; i < pts.size(); ++i) length += Vec2::distance(pts[i - 1], pts[i]);
  return length;
}

// Which side of the line p→q the point r lies on: 1 left, -1 right, 0 on
// it (within 1e-4 world units, so that pieces of one straight leg are on
// each other's line whatever the rounding).
int side(Vec2 p, Vec2 q, Vec2 r) {
  // The cross product equals the distance of r from the line times the length of p→q, so scaling
  // the tolerance by that length keeps it a plain distance. For p (0, 0), q (2, 0), r (1, 0.5) the
  // area is 1 against a tolerance of 0.0002, so r is on the left.
  const float area = (q - p).cross(r - p);
  const float tolerance = 1e-4f * (q - p).magnitude();
  return area > tolerance ? 1 : (area < -tolerance ? -1 : 0);
}

// Whether r, known to be on the line p→q, lies between p and q.
bool withinSegment(Vec2 p, Vec2 q, Vec2 r) {
  const Vec2 d = q - p;
  // The projection runs from 0 at p to the squared length at q. With p (0, 0) and q (2, 0), a
  // point at x 3 gives t = 6, above 4, and so lies outside.
  const float t = d.dot(r - p);
  const float slack = 1e-4f * d.magnitude();
  return t >= -slack && t <= d.sqrMagnitude() + slack;
}

// Whether two segments share a point: a proper crossing, or an end of one
// on the other (which covers collinear overlaps).
bool segmentsMeet(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  const int d1 = side(a, b, c), d2 = side(a, b, d), d3 = side(c, d, a), d4 = side(c, d, b);
  // A product is negative only when both ends lie strictly on opposite sides; an end on the line
  // gives 0 and is left to the tests below.
  if (d1 * d2 < 0 && d3 * d4 < 0) return true;
  // Being on the line is not enough, since the line runs on past the segment; the end must also
  // fall between the other segment's ends.
  return (d1 == 0 && withinSegment(a, b, c)) || (d2 == 0 && withinSegment(a, b, d)) ||
         (d3 == 0 && withinSegment(c, d, a)) || (d4 == 0 && withinSegment(c, d, b));
}

// Whether a closed outline is a simple polygon: no two edges that are not
// neighbours meet.
bool simplePolygon(const std::vector<Vec2>& poly) {
  const size_t n = poly.size();
  // Neighbouring edges share a corner and would count as meeting, so j starts two further on. A
  // triangle has no other pairs and passes.
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 2; j < n; ++j) {
      // The last edge ends where the first begins, so these two are neighbours as well.
      if (i == 0 && j == n - 1) continue;
      if (segmentsMeet(poly[i], poly[(i + 1) % n], poly[j], poly[(j + 1) % n])) return false;
    }
  return true;
}

const char* kindName(Kind k) {
  switch (k) {
    case Kind::Shape: return "shape";
    case Kind::Object: return "object";
    case Kind::Animal: return "animal";
    case Kind::Glyph: return "glyph";
    case Kind::Path: return "path";
  }
  return "?";
}

// Adds the command name for messages. A false result makes RunGenerate stop writing.
bool writeIfChanged(const fs::path& file, const std::string& text, int* written, std::ostream& err) {
  return tools::WriteIfChanged(file, text, written, err, "generate");
}

// Paths start at the root object's name, such as LV_20/HintPoints/hint_point_1, and must match the
// names LevelAsset gives its objects.
OrderedJson refTo(const std::string& path) { return OrderedJson{{"ref", path}}; }
OrderedJson vec(Vec2 v) { return OrderedJson::array({engine::jsonFloat(v.x), engine::jsonFloat(v.y)}); }
OrderedJson vec3(Vec2 v) { return OrderedJson::array({engine::jsonFloat(v.x), engine::jsonFloat(v.y), 0}); }

}  // namespace

// Collects every broken rule instead of stopping at the first, so one run shows all there is to
// mend in a figure. Whether an id is used twice can't be seen from one figure; RunGenerate checks
// that.
std::vector<std::string> CheckFigure(const Figure& f) {
  std::vector<std::string> bad;
  const size_t n = f.points.size();
  if (f.id.empty()) bad.push_back("has no id");
  if (n < static_cast<size_t>(kMinHintPoints) || n > static_cast<size_t>(kMaxHintPoints))
    bad.push_back(fmt("has %.0f hint points (%d to %d)", static_cast<double>(n), kMinHintPoints, kMaxHintPoints));
  for (size_t i = 0; i < n; ++i) {
    const Vec2 p = f.points[i];
    if (!kHintBounds.contains(p))
      bad.push_back(fmt("hint point %.0f at (%.2f, %.2f) is outside x ±2.6, y ±3.4", static_cast<double>(i + 1), D(p.x), D(p.y)));
    // Starting at i + 1 looks at each pair once. A distance of exactly the minimum passes.
    for (size_t j = i + 1; j < n; ++j) {
      const float d = Vec2::distance(p, f.points[j]);
      if (d < kMinHintSpacing)
        bad.push_back(fmt("hint points %.0f and %.0f are %.2f apart (minimum 1.6)", static_cast<double>(i + 1),
                          static_cast<double>(j + 1), D(d)));
    }
  }
  // A closed route has one leg per point, an open one a leg fewer. Without the test for zero, n -
  // 1 would wrap round to a huge unsigned number.
  const size_t legs = f.route == Route::Closed ? n : (n > 0 ? n - 1 : 0);
  // Fewer bends than legs is accepted; only bends without a leg to belong to are refused.
  if (f.bends.size() > legs) bad.push_back("has more bends than legs");
  for (size_t i = 0; i < f.bends.size(); ++i)
    if (std::abs(f.bends[i]) > 0.45f) bad.push_back(fmt("leg %.0f bends %.2f (at most 0.45)", static_cast<double>(i + 1), D(f.bends[i])));
  if (n >= 2) {
    // The limit comes from the same perimeter that LevelAsset stores as m_Length. An open route
    // along three sides of a square of side 2 is 6 long but is measured against 8, because the
    // perimeter includes the way back.
    const float traced = polylineLength(routePolyline(f));
    const float limit = perimeter(f.points) * kLengthFactor;
    if (traced > kLengthMargin * limit)
      bad.push_back(fmt("the traced route is %.2f long, over 0.8 of the length limit %.2f", D(traced), D(limit)));
  }
  // The extra 1e-3 lets a picture drawn right up to the limit pass despite rounding.
  const Bounds b = ArtBounds(f);
  if (b.lo.x < -kArtRangeX - 1e-3f || b.hi.x > kArtRangeX + 1e-3f || b.lo.y < -kArtRangeY - 1e-3f ||
      b.hi.y > kArtRangeY + 1e-3f)
    bad.push_back(fmt("the picture reaches x %.2f..%.2f", D(b.lo.x), D(b.hi.x)) +
                  fmt(", y %.2f..%.2f (limits x ±2.9, y ±3.9)", D(b.lo.y), D(b.hi.y)));
  // Only receives the parsed value; what matters here is whether parsing succeeds.
  engine::Color c;
  auto colour = [&](const std::string& text, const std::string& what) {
    if (!engine::parseHexColor(text, c)) bad.push_back(what + " has the colour \"" + text + "\" (expected #RRGGBB or #RRGGBBAA)");
  };
  colour(f.ink, "the ink");
  // An empty fill means the figure has none, whereas the ink must always parse.
  if (!f.fill.empty()) {
    colour(f.fill, "the fill");
    if (f.route != Route::Closed) bad.push_back("has a fill but an open route");
    else {
      std::vector<Vec2> outline = routePolyline(f, 0.1f);
      // simplePolygon joins the last point to the first by itself. Left in, the repeated point
      // would add an edge of no length, the first edge would no longer be paired with its true
      // neighbour, and the outline would be reported as crossing itself.
      outline.pop_back();  // the closing point is the first one
      if (!simplePolygon(outline)) bad.push_back("has a fill but its route crosses itself");
    }
  }
  for (size_t i = 0; i < f.parts.size(); ++i) {
    const Part& p = f.parts[i];
    const std::string what = "part" + std::to_string(i);  // as its slot is named
    colour(p.color, what);
    if (p.kind == Part::Kind::Polygon) {
      if (p.points.size() < 3) bad.push_back(what + " is a polygon of fewer than 3 points");
      else if (!simplePolygon(p.points)) bad.push_back(what + " is a polygon that crosses itself");
    }
    if (p.kind == Part::Kind::Line && p.points.size() < 2) bad.push_back(what + " is a line of fewer than 2 points");
    // Written as a negation so that equal radii fail, and so does a radius that is not a number.
    if (p.kind == Part::Kind::Ring && !(p.inner < p.radius)) bad.push_back(what + " is a ring whose inner radius is not below its outer");
  }
  return bad;
}

// Each pair of legs adds at most one, however often the two meet. A closed route of straight legs
// through (0, 0), (2, 2), (2, 0), (0, 2) has its first and third legs crossing at (1, 1) and gives
// 1.
int Crossings(const Figure& f) {
  // Counted leg by leg: two legs that meet anywhere but at the hint point
  // they share cross once, also when they meet exactly at a sampled point.
  const auto legs = routeLegs(f, 0.1f);
  const size_t n = legs.size();
  int count = 0;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      const bool next = j == i + 1;
      // In a closed route the last leg ends where the first starts. With three legs, 0-1 and 1-2
      // follow each other directly and 0-2 is the pair that wraps.
      const bool wraps = f.route == Route::Closed && i == 0 && j == n - 1 && n > 2;
      bool meet = false;
      // Both loops stop at the first meeting piece, as further ones would not change the count.
      for (size_t s1 = 0; s1 + 1 < legs[i].size() && !meet; ++s1)
        for (size_t s2 = 0; s2 + 1 < legs[j].size() && !meet; ++s2) {
          // Neighbouring legs touch where they join: leave that piece out.
          if (next && s1 + 2 == legs[i].size() && s2 == 0) continue;
          // Here the shared point is the start of leg i and the end of leg j, the reverse of the
          // case above.
          if (wraps && s1 == 0 && s2 + 2 == legs[j].size()) continue;
          meet = segmentsMeet(legs[i][s1], legs[i][s1 + 1], legs[j][s2], legs[j][s2 + 1]);
        }
      if (meet) ++count;
    }
  return count;
}

// Five points, one crossing, an open route, bends of 0.2 and -0.2 and a missing piece score 5 +
// 1.5 + 0.5 + 0.6 + 0.5 = 8.1.
float Difficulty(const Figure& f) {
  float bends = 0;
  for (float b : f.bends) bends += std::abs(b);
  // Adds a flat 0.5 however many parts are marked Before::Full.
  const bool missingPiece =
      std::any_of(f.parts.begin(), f.parts.end(), [](const Part& p) { return p.before == Before::Full; });
  return static_cast<float>(f.points.size()) + 1.5f * static_cast<float>(Crossings(f)) +
         (f.route == Route::Open ? 0.5f : 0.0f) + 1.5f * bends + (missingPiece ? 0.5f : 0.0f);
}

// The limits are places in the play order and belong to the easier clue: level 40 is still Dotted,
// 41 is Sparse, 81 is Faint.
Clue ClueForLevel(int level) {
  if (level <= 40) return Clue::Dotted;
  if (level <= 80) return Clue::Sparse;
  return Clue::Faint;
}

// The result is indexed like the catalogue, while order, built on the way, is indexed by rank and
// holds catalogue indices.
std::vector<Placement> PlayOrder(const std::vector<Figure>& catalogue) {
  std::vector<size_t> byScore(catalogue.size());
  for (size_t i = 0; i < byScore.size(); ++i) byScore[i] = i;
  // Scores are worked out once beforehand, since each one compares the figure's legs pair by pair
  // and the sort asks for them many times.
  std::vector<float> score(catalogue.size());
  for (size_t i = 0; i < catalogue.size(); ++i) score[i] = Difficulty(catalogue[i]);
  // A stable sort leaves figures of equal score in catalogue order, so the same catalogue gives
  // the same levels on each run.
  std::stable_sort(byScore.begin(), byScore.end(), [&](size_t a, size_t b) { return score[a] < score[b]; });

  std::vector<size_t> order;
  // Kinds are mixed only inside a band, so a figure ends up at most nine places from its rank by
  // difficulty.
  constexpr size_t kBand = 10;
  for (size_t start = 0; start < byScore.size(); start += kBand) {
    const size_t end = std::min(byScore.size(), start + kBand);
    std::map<int, std::vector<size_t>> byKind;  // each kind's figures, easiest first
    for (size_t i = start; i < end; ++i) byKind[static_cast<int>(catalogue[byScore[i]].kind)].push_back(byScore[i]);
    // Kinds take turns; the last figure of one band's turn is not the same
    // kind as the next one's first where it can be helped.
    bool any = true;
    // Each round takes one figure from every kind that still has one, and the first round that
    // finds none ends the loop. A band of three shapes and one object gives one of each, then the
    // two remaining shapes in a row.
    for (size_t round = 0; any; ++round) {
      any = false;
      for (auto& [kind, list] : byKind) {
        if (round < list.size()) {
          order.push_back(list[round]);
          any = true;
        }
      }
    }
  }
  std::vector<Placement> out(catalogue.size());
  for (size_t i = 0; i < catalogue.size(); ++i) {
    // Asset numbers follow the catalogue position, not the difficulty. Appending a figure leaves
    // the existing numbers alone; inserting one shifts all those after it.
    out[i].asset = kFirstGeneratedAsset + static_cast<int>(i);
  }
  for (size_t rank = 0; rank < order.size(); ++rank) {
    Placement& p = out[order[rank]];
    // Rank 0 becomes level 4, the first after the tutorials. The clue depends on the level, so it
    // is set second.
    p.level = kTutorials + 1 + static_cast<int>(rank);
    p.clue = ClueForLevel(p.level);
  }
  return out;
}

// Builds one object tree whose controller fields refer to the children by path. Renaming a child
// means changing the matching reference as well.
OrderedJson LevelAsset(const Figure& f, const Placement& p) {
  const std::string root = "LV_" + std::to_string(p.asset);
  const Bounds b = ArtBounds(f);
  // The icon sits 0.7 below the picture, held between -4 and -2.75. A lowest point of -2.5 gives
  // -3.2, one of -1 gives -2.75 and one of -3.8 gives -4.
  const Vec2 icon{0, std::max(-4.0f, std::min(-2.75f, b.lo.y - 0.7f))};

  // The three arrays grow together, so one index means the same hint point in each.
  OrderedJson hintPos = OrderedJson::array(), hintRefs = OrderedJson::array(), hintObjects = OrderedJson::array();
  for (size_t i = 0; i < f.points.size(); ++i) {
    const std::string name = "hint_point_" + std::to_string(i + 1);
    hintPos.push_back(vec(f.points[i]));
    hintRefs.push_back(refTo(root + "/HintPoints/" + name));
    OrderedJson h;
    h["name"] = name;
    h["transform"] = OrderedJson{{"position", vec3(f.points[i])}};
    h["components"] = OrderedJson::array(
        {OrderedJson{{"type", "HintPointController"}, {"fields", OrderedJson{{"m_HintNumber", i + 1}}}}});
    hintObjects.push_back(h);
  }
  OrderedJson model;
  // This is the asset number, which CheckLevelData compares with the number in the file name; the
  // place in the play order goes into m_LevelIndex.
  model["m_Level"] = p.asset;
  model["m_LevelIndex"] = p.level;
  model["m_PathType"] = f.route == Route::Closed ? 1 : 0;
  model["m_ListHintPos"] = hintPos;
  model["m_IconSuccessPos"] = vec(icon);

  OrderedJson fields;
  fields["m_Level"] = model;
  fields["m_Length"] = engine::jsonFloat(perimeter(f.points));
  fields["AUTO_LOAD_RESOURCE"] = true;
  fields["m_ListHintPoint"] = hintRefs;
  fields["m_HintPointsParent"] = refTo(root + "/HintPoints");
  fields["m_ObjShowBefore"] = refTo(root + "/ObjShowBefore");
  fields["m_ObjShowAfter"] = refTo(root + "/ObjShowAfter");
  // The skeleton fields name the same objects as the two fields above, because picture() puts the
  // SkeletonAnimation on the object itself.
  fields["m_SkeletonAnimBefore"] = refTo(root + "/ObjShowBefore");
  fields["m_SkeletonAnimAfter"] = refTo(root + "/ObjShowAfter");
  fields["m_IconSuccess"] = refTo(root + "/iconSuccess");

  // The active flag is written only for a picture that starts hidden, here the after picture. The
  // skeleton path has no extension and must match the file names RunGenerate writes.
  auto picture = [&](const char* name, const std::string& skeleton, bool active) {
    OrderedJson o;
    o["name"] = name;
    if (!active) o["active"] = false;
    o["components"] = OrderedJson::array({OrderedJson{
        {"type", "SkeletonAnimation"},
        {"fields", OrderedJson{{"sortingLayer", -2}, {"orderInLayer", 0}, {"skeletonPath", skeleton}}}}});
    return o;
  };
  OrderedJson level;
  level["name"] = root;
  level["components"] = OrderedJson::array({OrderedJson{{"type", "GameLevelController"}, {"fields", fields}}});
  level["children"] = OrderedJson::array({
      OrderedJson{{"name", "HintPoints"}, {"children", hintObjects}},
      picture("ObjShowBefore", "Anim/Levels/" + root + "_before", true),
      picture("ObjShowAfter", "Anim/Levels/" + root + "_after", false),
      OrderedJson{{"name", "iconSuccess"},
                  {"transform", OrderedJson{{"position", vec3(icon)}}},
                  {"components", OrderedJson::array({OrderedJson{{"type", "IconSuccessController"}}})}},
  });
  OrderedJson doc;
  doc["format"] = "inktrail.objects";
  doc["version"] = 1;
  doc["roots"] = OrderedJson::array({level});
  return doc;
}

// Returns 0 on success, 2 for an unknown argument and 1 for a broken rule, too many figures or a
// failed write. With --keep-going the files are written, yet a broken rule still gives 1.
int RunGenerate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  fs::path dir = INK_LEVELGEN_RESOURCES;
  bool checkOnly = false, list = false, keepGoing = false;
  for (size_t i = 0; i < args.size(); ++i) {
    // An --out with nothing after it falls through to the unknown-argument branch. When the option
    // is repeated, the last folder counts.
    if ((args[i] == "--out" || args[i] == "--resources") && i + 1 < args.size()) dir = args[++i];
    else if (args[i] == "--check") checkOnly = true;
    else if (args[i] == "--list") list = true;
    else if (args[i] == "--keep-going") keepGoing = true;
    else {
      err << "generate: unknown argument '" << args[i] << "'\n"
          << "usage: inktrail-levels generate [--out DIR] [--check] [--list] [--keep-going]\n";
      return 2;
    }
  }

  const std::vector<Figure> catalogue = Catalogue();
  const int wanted = kMaxLevel - kFirstGeneratedAsset + 1;
  bool failed = false;
  std::set<std::string> ids;
  for (size_t i = 0; i < catalogue.size(); ++i) {
    const Figure& f = catalogue[i];
    const std::string name = "LV_" + std::to_string(kFirstGeneratedAsset + static_cast<int>(i)) + " (" + f.id + ")";
    // insert reports false in second when the id is already in the set.
    if (!ids.insert(f.id).second) {
      err << name << ": the id is used twice\n";
      failed = true;
    }
    for (const std::string& problem : CheckFigure(f)) {
      err << name << ": " << problem << "\n";
      failed = true;
    }
  }
  // This ends the run even with --keep-going, as the surplus figures would get asset numbers
  // beyond kMaxLevel.
  if (static_cast<int>(catalogue.size()) > wanted) {
    err << "generate: the catalogue has " << catalogue.size() << " figures; only " << wanted << " assets are free\n";
    return 1;
  }
  if (static_cast<int>(catalogue.size()) < wanted)
    out << "generate: the catalogue has " << catalogue.size() << " of the " << wanted
        << " figures; the remaining levels keep their own asset numbers\n";

  const std::vector<Placement> placed = PlayOrder(catalogue);
  // Listing does not end the run: the files are still written afterwards unless --check is given
  // or a rule is broken.
  if (list) {
    std::vector<size_t> byLevel(placed.size());
    for (size_t i = 0; i < byLevel.size(); ++i) byLevel[i] = i;
    std::sort(byLevel.begin(), byLevel.end(), [&](size_t a, size_t b) { return placed[a].level < placed[b].level; });
    out << "level asset  id                       kind    points route  crossings clue    difficulty\n";
    for (size_t i : byLevel) {
      const Figure& f = catalogue[i];
      char line[200];
      std::snprintf(line, sizeof line, "%5d %5d  %-24s %-7s %6zu %-6s %9d %-7s %6.1f\n", placed[i].level,
                    placed[i].asset, f.id.c_str(), kindName(f.kind), f.points.size(),
                    f.route == Route::Closed ? "closed" : "open", Crossings(f), ClueName(placed[i].clue),
                    static_cast<double>(Difficulty(f)));
      out << line;
    }
  }
  // Placed after the listing, so the play order can be seen even when a figure breaks a rule.
  if (failed && !keepGoing) {
    err << "generate: nothing written (fix the figures above, or --keep-going)\n";
    return 1;
  }
  if (checkOnly) {
    out << "generate: " << catalogue.size() << " figures checked\n";
    return failed ? 1 : 0;
  }

  int written = 0;
  bool ok = true;
  // The first failed write ends the loop, and && skips the rest of that figure's files. Files
  // written before it stay in place.
  for (size_t i = 0; i < catalogue.size() && ok; ++i) {
    const Figure& f = catalogue[i];
    const Placement& p = placed[i];
    const std::string name = "LV_" + std::to_string(p.asset);
    ok = writeIfChanged(dir / "Levels" / (name + ".json"), LevelAsset(f, p).dump(2) + "\n", &written, err) &&
         writeIfChanged(dir / "Anim" / "Levels" / (name + "_before.json"),
                        PrintSkeleton(BeforeSkeleton(f, p.clue, name + "_before")), &written, err) &&
         writeIfChanged(dir / "Anim" / "Levels" / (name + "_after.json"),
                        PrintSkeleton(AfterSkeleton(f, name + "_after")), &written, err);
  }
  // The level table: the tutorials, then the generated levels in their
  // places, then any level the catalogue does not fill playing its own asset.
  std::vector<int> table(kMaxLevel);
  // Each level starts out playing the asset of its own number, which already settles the
  // tutorials. A figure placed at level 4 with asset 20 then sets table[3] to 20.
  for (int k = 0; k < kMaxLevel; ++k) table[static_cast<size_t>(k)] = k + 1;
  for (const Placement& p : placed) {
    table[static_cast<size_t>(p.level - 1)] = p.asset;
  }
  OrderedJson rows = OrderedJson::array();
  for (int k = 0; k < kMaxLevel; ++k)
    rows.push_back(OrderedJson{{"m_Level", k + 1}, {"m_PrefabNumber", table[static_cast<size_t>(k)]}});
  OrderedJson manager;
  manager["format"] = "inktrail.objects";
  manager["version"] = 1;
  manager["roots"] = OrderedJson::array({OrderedJson{
      {"name", "LevelConfigManager"},
      {"components", OrderedJson::array({OrderedJson{{"type", "LevelConfigManager"},
                                                     {"fields", OrderedJson{{"m_ListLevelConfigs", rows}}}}})}}});
  // Skipped when an asset failed to write, so a new table never names levels from an incomplete
  // run.
  if (ok) ok = writeIfChanged(dir / "Prefabs" / "Manager" / "LevelConfigManager.json", manager.dump(2) + "\n", &written, err);
  if (!ok) return 1;

  // Which asset each figure became, for whoever is looking at a preview.
  for (size_t i = 0; i < catalogue.size(); ++i)
    out << "LV_" << placed[i].asset << " " << catalogue[i].id << " level " << placed[i].level << " ("
        << ClueName(placed[i].clue) << ")\n";
  out << "generate: " << catalogue.size() << " figures, " << written << " files written to " << dir.string() << "\n";
  return failed ? 1 : 0;
}

}  // namespace ink::levels
