// The level generator: the rules it holds figures to, the play order it
// makes, and the pictures it draws (they load, and the finished picture
// is the same at the moment "after" takes over from "complete").
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animation_state.h"
#include "engine/anim/skeleton.h"
#include "engine/anim/skeleton_data.h"
#include "tools/levels/generator/generate.h"

namespace {

using engine::Vec2;
using namespace ink::levels;

// Follows a Figure through the generator: CheckFigure returns its problems as texts, PlayOrder
// gives it an asset number, a level and a clue, and BeforeSkeleton, AfterSkeleton and LevelAsset
// turn it into documents. Skeletons are printed and parsed again by the engine, then posed at
// chosen times, so the tests judge what would be drawn. This triangle is the small figure that
// passes the rules, and several tests change one thing in a fresh copy of it. Figures and
// documents stay in memory, so no test depends on files left by another.
Figure triangle() {
  Figure f;
  f.id = "triangle";
  f.points = {{0, 2}, {2, -1.5f}, {-2, -1.5f}};
  f.fill = "#E85D75";
  return f;
}

// A figure with every kind of part, motion and before mode.
Figure busy() {
  Figure f;
  f.id = "busy";
  f.kind = Kind::Animal;
  f.points = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
  // Legs count from 0 here but from 1 in the problem texts: bend(1, 0.6f) in the test below is
  // reported as leg 2.
  f.bend(0, 0.1f).bend(2, -0.2f);
  f.fill = "#7CC36F";
  f.motion = Motion::Pulse;
  f.add(ellipse({0, -2.6f}, {2, 0.3f}, "#2E2A2633").underneath());
  f.add(circle({-0.8f, 0.5f}, 0.2f, "#2E2A26").moves(Motion::Blink).later());
  f.add(ring({0.8f, 0.5f}, 0.3f, 0.15f, "#FFFFFF").moves(Motion::Twinkle, 0.3f));
  f.add(rect({0, -0.5f}, {1, 0.3f}, "#F26B4F", 0.1f, 15).moves(Motion::Wave).pivot({-0.5f, -0.5f}));
  f.add(polygon({{-0.3f, 1}, {0.3f, 1}, {0, 1.6f}}, "#FFCF5C").shown().moves(Motion::Spin));
  f.add(line({{-1.5f, 3}, {0, 3.3f}, {1.5f, 3}}, 0.08f, "#5DADE2").above().moves(Motion::Drift));
  // Calling moves twice puts two motions on one part, a combination that must load and play as
  // well.
  f.add(circle({2.3f, 2.3f}, 0.3f, "#9B7BD4").moves(Motion::Flap).moves(Motion::Bob, 0.5f));
  return f;
}

// Looks for one expected text and ignores the rest, since a spoiled figure may break several rules
// at once.
bool mentions(const std::vector<std::string>& problems, const std::string& text) {
  return std::any_of(problems.begin(), problems.end(),
                     [&](const std::string& p) { return p.find(text) != std::string::npos; });
}

TEST(LevelGenerator, HoldsFiguresToTheLevelRules) {
  EXPECT_TRUE(CheckFigure(triangle()).empty());
  EXPECT_TRUE(CheckFigure(busy()).empty());

  // spoil is a plain function pointer, so the lambdas in the table cannot capture anything; they
  // work on the figure they are handed.
  struct Case {
    const char* what;
    void (*spoil)(Figure&);
    const char* problem;
  };
  const Case cases[] = {
      {"two points", [](Figure& f) { f.points.resize(2); }, "has 2 hint points"},
      {"eleven points",
       [](Figure& f) {
         f.fill.clear();
         f.points = regularPolygon(11, 2.5f);
       },
       "has 11 hint points"},
      {"a point off the screen", [](Figure& f) { f.points[0] = {0, 3.6f}; }, "hint point 1 at (0.00, 3.60) is outside"},
      {"points too close", [](Figure& f) { f.points[2] = {1.2f, -1.0f}; }, "hint points 2 and 3 are"},
      {"a bend too deep", [](Figure& f) { f.bend(1, 0.6f); }, "leg 2 bends 0.60"},
      {"a fill on an open route", [](Figure& f) { f.route = Route::Open; }, "has a fill but an open route"},
      {"a fill on a crossing route",
       [](Figure& f) { f.points = {{-2, 2}, {2, 2}, {-2, -2}, {2, -2}}; },
       "has a fill but its route crosses itself"},
      {"a part off the sheet", [](Figure& f) { f.add(circle({2.8f, 0}, 0.3f, "#FFFFFF")); }, "the picture reaches"},
      {"a bad colour", [](Figure& f) { f.ink = "black"; }, "the ink has the colour \"black\""},
      {"a polygon that crosses itself",
       [](Figure& f) { f.add(polygon({{0, 0}, {1, 1}, {1, 0}, {0, 1}}, "#FFFFFF")); },
       "part0 is a polygon that crosses itself"},
      {"a route far longer than its points",
       [](Figure& f) {
         // Points on a line joined by loops far deeper than any bend
         // allows: the hint polygon is short, the traced arcs are not.
         f.fill.clear();
         // An open route of three points has two legs, hence the two bends below.
         f.route = Route::Open;
         // The points are 1.8 apart, so the closed hint polygon measures 1.8 + 1.8 + 3.6 = 7.2.
         // With the factor of 2.5 that the level tool's tests expect, the limit is 18 and the
         // margin ends at 14.4, which the two deep arcs exceed.
         f.points = {{-2.4f, 0}, {-0.6f, 0}, {1.2f, 0}};
         f.bends = {3.0f, -3.0f};
       },
       "over 0.8 of the length limit"},
  };
  for (const Case& c : cases) {
    // A fresh triangle for each case, so that no damage carries over to the next.
    Figure f = triangle();
    c.spoil(f);
    const std::vector<std::string> problems = CheckFigure(f);
    EXPECT_TRUE(mentions(problems, c.problem)) << c.what << ": got " << (problems.empty() ? "nothing" : problems[0]);
  }
}

TEST(LevelGenerator, CountsCrossingsAndRanksHarderFiguresLater) {
  Figure star;
  star.points = regularPolygon(5, 2.5f);
  // Taking every second corner turns the pentagon into a five-pointed star drawn in one stroke.
  // Each of its five legs crosses two others, and each crossing belongs to two legs: 5 x 2 / 2 =
  // 5.
  star.points = {star.points[0], star.points[2], star.points[4], star.points[1], star.points[3]};
  Figure pentagon;
  pentagon.points = regularPolygon(5, 2.5f);
  EXPECT_EQ(Crossings(star), 5);
  EXPECT_EQ(Crossings(pentagon), 0);
  // Both figures have the same five points, so the difference comes from the order in which they
  // are joined.
  EXPECT_GT(Difficulty(star), Difficulty(pentagon));
  Figure open = pentagon;
  // The copy differs in its route alone: the same points without the closing leg must rank as
  // harder.
  open.route = Route::Open;
  EXPECT_GT(Difficulty(open), Difficulty(pentagon));

  // A bow tie crosses where both legs pass through a sampled point.
  Figure bow;
  // The two diagonals meet at (0, 0), the middle of both. If a sample falls there, four pairs of
  // pieces touch in that point, yet it has to count as one crossing.
  bow.points = {{-2, 2}, {2, -2}, {2, 2}, {-2, -2}};
  EXPECT_EQ(Crossings(bow), 1);

  // A star outline whose edges nearly line up with each other is simple.
  Figure medal = triangle();
  std::vector<Vec2> star5;
  // Both polygons have ten corners, so corner i has the same direction in each, and even and odd
  // corners alternate between radius 1.5 and about 0.573. At the ratio 0.382 the edges of a
  // regular star lie on common straight lines, which a careless crossing test would take for an
  // overlap.
  for (int i = 0; i < 10; ++i) star5.push_back(regularPolygon(10, i % 2 == 0 ? 1.5f : 1.5f * 0.382f)[static_cast<size_t>(i)]);
  medal.add(polygon(star5, "#FFCF5C"));
  EXPECT_TRUE(CheckFigure(medal).empty());

  // Long straight legs cut into pieces never cross themselves.
  Figure tree;
  tree.id = "tree";
  // A simple outline inside the level area, with no two legs crossing.
  tree.points = {{0, 3.2f}, {1.9f, 0.7f}, {2.3f, -2.8f}, {-2.3f, -2.8f}, {-1.9f, 0.7f}};
  tree.fill = "#7CC36F";
  EXPECT_EQ(Crossings(tree), 0);
  EXPECT_TRUE(CheckFigure(tree).empty());
}

TEST(LevelGenerator, PlayOrderIsAPermutationAfterTheTutorialsEasyFirst) {
  std::vector<Figure> catalogue;
  // Eight point counts times three kinds make 24 figures, added from few points to many.
  for (int n = 3; n <= 10; ++n) {
    for (Kind k : {Kind::Shape, Kind::Animal, Kind::Path}) {
      Figure f;
      f.id = std::to_string(n) + "_" + std::to_string(static_cast<int>(k));
      f.kind = k;
      f.points = regularPolygon(n, 2.5f);
      catalogue.push_back(f);
    }
  }
  const std::vector<Placement> placed = PlayOrder(catalogue);
  ASSERT_EQ(placed.size(), catalogue.size());
  std::set<int> levels, assets;
  for (size_t i = 0; i < placed.size(); ++i) {
    // The result keeps the order of the catalogue: placed[i] belongs to catalogue[i]. Asset
    // numbers simply count up, while level holds the place in the play order.
    EXPECT_EQ(placed[i].asset, kFirstGeneratedAsset + static_cast<int>(i));
    // Levels 1 to 3 belong to the tutorials.
    EXPECT_GE(placed[i].level, 4);
    EXPECT_EQ(placed[i].clue, ClueForLevel(placed[i].level));
    levels.insert(placed[i].level);
    assets.insert(placed[i].asset);
  }
  EXPECT_EQ(levels.size(), placed.size());
  // With 24 different levels, none below 4 and the highest 3 + 24 = 27, each level from 4 to 27 is
  // used exactly once.
  EXPECT_EQ(*levels.rbegin(), 3 + static_cast<int>(placed.size()));
  // Bands of ten keep the curve: every figure of 3 points comes before any of 10.
  for (size_t i = 0; i < catalogue.size(); ++i)
    for (size_t j = 0; j < catalogue.size(); ++j)
      if (catalogue[i].points.size() == 3 && catalogue[j].points.size() == 10) {
        EXPECT_LT(placed[i].level, placed[j].level);
      }
  // Inside the first band the kinds take turns.
  std::vector<Kind> first;
  // Collects the kinds of levels 4, 5 and 6 in play order; three different values in the set mean
  // that no kind repeats.
  for (int level = 4; level < 7; ++level)
    for (size_t i = 0; i < placed.size(); ++i)
      if (placed[i].level == level) first.push_back(catalogue[i].kind);
  EXPECT_EQ(std::set<Kind>(first.begin(), first.end()).size(), 3u);
  // Samples near the start, the middle and the end show that the clues get weaker; the levels at
  // which they change are not fixed here.
  EXPECT_EQ(ClueForLevel(4), Clue::Dotted);
  EXPECT_EQ(ClueForLevel(60), Clue::Sparse);
  EXPECT_EQ(ClueForLevel(115), Clue::Faint);
}

// The draw list of a skeleton posed by one animation at one time.
std::vector<engine::anim::DrawItem> pose(const std::shared_ptr<const engine::anim::SkeletonData>& data,
                                         const char* animation, float time) {
  // The skeleton and state are new on each call, so one pose cannot influence the next. The order
  // matters: the time is advanced, the animation is applied to the bones and slots, and then the
  // world transforms are updated, which the draw list is built from.
  engine::anim::Skeleton skeleton(data);
  engine::anim::AnimationState state(data);
  state.setAnimation(0, animation, false);
  state.update(time);
  state.apply(skeleton);
  skeleton.updateWorldTransforms();
  std::vector<engine::anim::DrawItem> items;
  skeleton.drawItems(items);
  return items;
}

TEST(LevelGenerator, PicturesLoadAndCompleteEndsWhereAfterBegins) {
  for (const Figure& f : {triangle(), busy()}) {
    for (Clue clue : {Clue::Dotted, Clue::Sparse, Clue::Faint}) {
      // Going through the printed text tests the writer and the engine's parser together.
      const std::string text = PrintSkeleton(BeforeSkeleton(f, clue, f.id + "_before"));
      auto before = engine::anim::SkeletonData::parse(text);
      ASSERT_TRUE(before) << f.id << " " << ClueName(clue) << ": " << before.error;
      EXPECT_NE(before.data->findAnimation("before"), nullptr);
      // The guide shows: dots for the plain clues, one line for the faint one.
      const auto items = pose(before.data, "before", 1.0f);
      const size_t guide = static_cast<size_t>(std::count_if(items.begin(), items.end(), [&](const auto& it) {
        const std::string& name = before.data->slots()[static_cast<size_t>(it.slot)].name;
        // rfind with position 0 matches at the start of the name only, so this asks whether the
        // name begins with "dot".
        return name.rfind("dot", 0) == 0 || name == "trace";
      }));
      if (clue == Clue::Faint) {
        EXPECT_EQ(guide, 1u);
      } else {
        // The same figure needs more than 30 dots for the full clue but only more than 15 for the
        // sparse one.
        EXPECT_GT(guide, clue == Clue::Dotted ? 30u : 15u) << f.id;
      }
    }
    auto after = engine::anim::SkeletonData::parse(PrintSkeleton(AfterSkeleton(f, f.id + "_after")));
    ASSERT_TRUE(after) << f.id << ": " << after.error;
    ASSERT_NE(after.data->findAnimation("complete"), nullptr);
    ASSERT_NE(after.data->findAnimation("after"), nullptr);
    EXPECT_LE(after.data->findAnimation("complete")->duration, 0.5f) << "after takes over 0.5 s in";

    // At its start "complete" shows nothing of the drawing yet.
    const auto start = pose(after.data, "complete", 0.0f);
    for (const auto& it : start) {
      // Slots whose names begin with "ink" carry the drawing's lines; none of them may be in the
      // draw list at time 0.
      const std::string& name = after.data->slots()[static_cast<size_t>(it.slot)].name;
      EXPECT_NE(name.rfind("ink", 0), 0u) << f.id << ": " << name << " is inked at once";
    }
    // Its end and the start of "after" show the same slots in the same colours.
    const auto end = pose(after.data, "complete", 0.4999f);
    const auto begin = pose(after.data, "after", 0.0f);
    // An assertion, because the loop below indexes both lists by the same i. Slots are compared by
    // draw order, so a change in that order fails too.
    ASSERT_EQ(end.size(), begin.size()) << f.id;
    for (size_t i = 0; i < end.size(); ++i) {
      EXPECT_EQ(end[i].slot, begin[i].slot);
      EXPECT_NEAR(end[i].color.r, begin[i].color.r, 0.01f) << f.id << " slot " << end[i].slot;
      EXPECT_NEAR(end[i].color.g, begin[i].color.g, 0.01f) << f.id << " slot " << end[i].slot;
      EXPECT_NEAR(end[i].color.b, begin[i].color.b, 0.01f) << f.id << " slot " << end[i].slot;
    }
  }
}

// A bold faint clue never fades below 60 % and is wider than the usual one.
TEST(LevelGenerator, ABoldGuideStaysFirmAtItsFaintest) {
  for (bool bold : {false, true}) {
    Figure f = triangle();
    f.boldGuide = bold;
    auto before = engine::anim::SkeletonData::parse(PrintSkeleton(BeforeSkeleton(f, Clue::Faint, "t_before")));
    ASSERT_TRUE(before) << before.error;
    // Start values that fail the checks below if no "trace" slot is ever drawn.
    float faintest = 1, width = 0;
    // Poses the guide every 0.2 s. Its faintest moment may fall between two samples, which the
    // tolerance of 0.02 allows for.
    for (float t = 0; t < 4.8f; t += 0.2f) {
      for (const auto& it : pose(before.data, "before", t)) {
        if (before.data->slots()[static_cast<size_t>(it.slot)].name != "trace") continue;
        faintest = std::min(faintest, it.color.a);
        // The shape is a variant, and the width is read only when it holds a polyline.
        if (const auto* line = std::get_if<engine::PolylineShape>(it.attachment->shape())) width = line->width;
      }
    }
    EXPECT_NEAR(faintest, bold ? 0.6f : 0.3f, 0.02f) << (bold ? "bold" : "usual");
    EXPECT_NEAR(width, bold ? 0.075f : 0.05f, 1e-4f);
  }
}

TEST(LevelGenerator, LevelAssetCarriesTheRouteAndItsReferenceLength) {
  Figure f = triangle();
  f.route = Route::Open;
  f.fill.clear();
  // Asset 17 is played as level 42. The two numbers differ so that a mix-up shows: the name,
  // m_Level and the picture paths use 17, and m_LevelIndex uses 42.
  const OrderedJson doc = LevelAsset(f, Placement{17, 42, Clue::Sparse});
  const OrderedJson& root = doc["roots"][0];
  EXPECT_EQ(root["name"], "LV_17");
  const OrderedJson& model = root["components"][0]["fields"]["m_Level"];
  EXPECT_EQ(model["m_Level"], 17);
  EXPECT_EQ(model["m_LevelIndex"], 42);
  EXPECT_EQ(model["m_PathType"], 0);
  ASSERT_EQ(model["m_ListHintPos"].size(), 3u);
  // Entry 1 is the second hint point, (2, -1.5), and its element 0 is x.
  EXPECT_FLOAT_EQ(model["m_ListHintPos"][1][0].get<float>(), 2.0f);
  // The closed polygon's perimeter, for open routes too.
  const float length = root["components"][0]["fields"]["m_Length"].get<float>();
  // The two slanted sides are equal, about 4.03 each, and the base is 4, about 12.06 together. The
  // base closes the polygon and counts although the route is open.
  EXPECT_NEAR(length, Vec2::distance({0, 2}, {2, -1.5f}) * 2 + 4, 1e-4);
  EXPECT_EQ(root["children"][1]["components"][0]["fields"]["skeletonPath"], "Anim/Levels/LV_17_before");
  // The third child, the finished picture, starts hidden.
  EXPECT_EQ(root["children"][2]["active"], false);
  // The names of the hint points count from 1, so index 2 is hint_point_3.
  EXPECT_EQ(root["children"][0]["children"][2]["name"], "hint_point_3");
}

}  // namespace
