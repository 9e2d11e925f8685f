// The finger stroke that the level tool's solve and the game's autoplay
// draw: along the route at the spacing, wobbling the same way for a seed,
// and as scripted input one event per frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gameplay/finger_stroke.h"

namespace {

using engine::Vec2;
using Json = nlohmann::json;
using namespace ink;

TEST(FingerStroke, FollowsTheRouteAtTheSpacingAndWobblesTheSameWayForASeed) {
  const std::vector<Vec2> pts{{-1.8f, 1.5f}, {1.8f, 1.5f}, {1.8f, -2.1f}, {-1.8f, -2.1f}};
  const FingerOptions o{0.12f, 0.12f, 42};
  const std::vector<Vec2> a = FingerStroke(pts, true, o);
  ASSERT_GT(a.size(), 100u);
  EXPECT_EQ(a.front(), pts.front());
  EXPECT_EQ(a.back(), pts.front()) << "a closed route ends where it began";
  for (size_t i = 1; i + 1 < a.size(); ++i) EXPECT_GE(Vec2::distance(a[i - 1], a[i]), 0.12f) << i;
  // Every hint point is passed close by, and the finger never strays far.
  for (Vec2 p : pts) {
    float nearest = 1e9f;
    for (Vec2 s : a) nearest = std::min(nearest, Vec2::distance(s, p));
    EXPECT_LT(nearest, 0.13f);
  }
  float widest = 0;
  for (Vec2 s : a) {
    const float off = std::min({std::abs(s.y - 1.5f), std::abs(s.y + 2.1f), std::abs(s.x - 1.8f), std::abs(s.x + 1.8f)});
    widest = std::max(widest, off);
  }
  EXPECT_GT(widest, 0.03f) << "it wobbles";
  EXPECT_LE(widest, 0.1201f);
  EXPECT_EQ(FingerStroke(pts, true, o), a);
  EXPECT_NE(FingerStroke(pts, true, {0.12f, 0.12f, 43}), a);

  const std::vector<Vec2> open = FingerStroke(pts, false, {0.12f, 0, 0});
  EXPECT_EQ(open.back(), pts.back());
  EXPECT_NEAR(PolylineLength(open), 3.6f * 3, 0.01f);
}

TEST(FingerStroke, ScriptIsOneEventPerFrameFromTheStart) {
  const std::string text = StrokeScript({{0, 0}, {0.5f, 0}, {1, 0.25f}}, 1.0, 0.02);
  std::istringstream in(text);
  std::vector<Json> events;
  for (std::string line; std::getline(in, line);) events.push_back(Json::parse(line));
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0]["touch"], "down");
  EXPECT_DOUBLE_EQ(events[0]["t"].get<double>(), 1.0);
  EXPECT_EQ(events[1]["touch"], "move");
  EXPECT_NEAR(events[2]["t"].get<double>(), 1.04, 1e-9);
  EXPECT_NEAR(events[2]["wy"].get<double>(), 0.25, 1e-9);
  EXPECT_EQ(events[3]["touch"], "up");
  EXPECT_NEAR(events[3]["t"].get<double>(), 1.06, 1e-9);
}


}  // namespace
