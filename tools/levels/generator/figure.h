#pragma once
// A figure of the level catalogue: the route the player draws (its hint
// points in drawing order, with optional bends between them), the picture
// around it, and how it moves. The generator turns each figure into a level
// asset and its two skeletal pictures; catalogue files build figures with
// the small helpers below.
//
// Units: world units, y up, origin at the centre of the play area. Hint
// points must lie in x ∈ [-2.6, 2.6], y ∈ [-3.4, 3.4] and stand at least
// 1.6 apart; parts of the picture may reach a little further (x ∈ [-2.9,
// 2.9], y ∈ [-3.9, 3.9]). Colours are "#RRGGBB" or "#RRGGBBAA".

#include <string>
#include <vector>

#include "engine/base/math.h"

namespace ink::levels {

using engine::Vec2;

enum class Route { Open, Closed };

// What a part of the picture looks like before the level is solved.
enum class Before {
  Muted,   // a pale grey ghost of it (the default)
  Full,    // in its colours: the picture is there with a piece missing
  Hidden,  // absent: it appears once the drawing comes true
};

// How a part moves while the finished picture loops (and, for Full parts,
// while the level waits). Motions turn or scale about the part's pivot.
enum class Motion {
  None,
  Bob,      // up and down
  Sway,     // rocks a few degrees
  Pulse,    // breathes in size
  Spin,     // turns round and round
  Blink,    // squeezes shut for a moment (eyes)
  Wave,     // rocks widely (a waving arm, a tail)
  Twinkle,  // fades and grows like a star
  Drift,    // floats sideways and back (clouds)
  Flap,     // squashes quickly in height (wings)
};

struct Part {
  enum class Kind { Circle, Ellipse, Ring, Rect, Polygon, Line };
  Kind kind = Kind::Circle;
  Vec2 at{};                // centre of a circle, ellipse, ring or rect
  float radius = 0.2f;      // circle; ring outer
  float inner = 0.1f;       // ring inner
  Vec2 size{0.4f, 0.4f};    // ellipse radii / rect size
  float corner = 0.05f;     // rect corner radius
  float rotation = 0;       // degrees, ellipse and rect
  std::vector<Vec2> points; // polygon (simple) or line
  float width = 0.1f;       // line width
  std::string color = "#888888";
  bool front = false;       // drawn above the ink of the route (default: behind it, above the fill)
  bool under = false;       // drawn below the fill of the route (a shadow, a stick behind a balloon)
  Before before = Before::Muted;
  Motion motion = Motion::None;
  bool pivotSet = false;
  Vec2 pivotAt{};           // default: the part's centre
  float phase = 0;          // 0..1 of the loop, to stagger equal motions

  Part& above() { front = true; return *this; }
  Part& underneath() { under = true; return *this; }
  Part& shown() { before = Before::Full; return *this; }
  Part& later() { before = Before::Hidden; return *this; }
  Part& moves(Motion m, float ph = 0) { motion = m; phase = ph; return *this; }
  Part& pivot(Vec2 p) { pivotSet = true; pivotAt = p; return *this; }
};

Part circle(Vec2 c, float r, std::string color);
Part ellipse(Vec2 c, Vec2 radii, std::string color, float rotation = 0);
Part ring(Vec2 c, float outer, float inner, std::string color);
Part rect(Vec2 c, Vec2 size, std::string color, float corner = 0.06f, float rotation = 0);
Part polygon(std::vector<Vec2> points, std::string color);
Part line(std::vector<Vec2> points, float width, std::string color);

enum class Kind { Shape, Object, Animal, Glyph, Path };

struct Figure {
  std::string id;     // unique, lower-case ("fish"); names the level in reports
  Kind kind = Kind::Shape;
  Route route = Route::Closed;
  std::vector<Vec2> points;  // hint points in drawing order (3..10)
  // Bend of each leg of the route, from point i to i+1 (and, for a closed
  // route, from the last back to the first): 0 straight, otherwise the
  // leg is a quadratic arc whose middle stands bend × leg length to the
  // left of the chord (negative: to the right). Missing entries are 0.
  std::vector<float> bends;
  std::string ink = "#2E2A26";   // the drawn line
  std::string fill;               // inside of a closed route; empty: none
  float inkWidth = 0.13f;
  std::vector<Part> parts;        // in drawing order, back to front
  Motion motion = Motion::Bob;    // the whole finished picture
  bool sparkles = true;           // little stars around the finished picture
  std::string guide;              // colour of the before picture's guide; empty: the usual slate
                                  // (a light one reads better over a dark backdrop)
  bool boldGuide = false;         // the faint clue as a firmer line (wider, less see-through), for
                                  // a route among lines of the picture or over a coloured backdrop

  Figure& bend(size_t leg, float amount) {
    if (bends.size() <= leg) bends.resize(leg + 1, 0.0f);
    bends[leg] = amount;
    return *this;
  }
  Figure& add(Part p) { parts.push_back(std::move(p)); return *this; }
};

// Point helpers for catalogue files.
std::vector<Vec2> regularPolygon(int sides, float radius, float startDegrees = 90, Vec2 centre = {});
// The polyline the player traces: the route with its bends, sampled about
// every `step` world units; closed routes end back at the first point.
std::vector<Vec2> routePolyline(const Figure& f, float step = 0.08f);
// The same, leg by leg (each leg from its first point to its last).
std::vector<std::vector<Vec2>> routeLegs(const Figure& f, float step = 0.08f);

// The whole catalogue, in asset order: the first figure becomes asset
// number `kFirstGeneratedAsset`.
std::vector<Figure> Catalogue();
constexpr int kFirstGeneratedAsset = 4;

// Pieces of the catalogue, one per file.
void AddShapes(std::vector<Figure>& out);
void AddObjects(std::vector<Figure>& out);
void AddAnimals(std::vector<Figure>& out);
void AddGlyphs(std::vector<Figure>& out);
void AddPaths(std::vector<Figure>& out);

}  // namespace ink::levels
