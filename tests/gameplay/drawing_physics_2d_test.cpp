/*
 * Drives the stroke drawer with simulated touches, frame by frame, and compares the events it
 * raises with an expected log of "clear", "start", "line x,y" and "end". Input calls only queue
 * what the finger does; the drawer reacts when frame() runs, so the order of calls within and
 * between frames is part of each case. A lifted stroke stays in place and repeats its end until a
 * listener clears it, so many tests either clear on end or drop the listeners first. Stroke
 * objects are held through handles, which turn false on destruction.
 */
#include "gameplay/drawing_physics_2d.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/components/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "tests/gameplay/drawing_test_support.h"

namespace gameplay_test {
namespace {

using Strings = std::vector<std::string>;

// ---- the point-acceptance rule and the length cap ---------------------------------

struct PathCase {
  const char* name;
  float width;
  float maxLength;
  std::vector<Vec2> path;  // touch-down, then one position per frame
  int points;              // points of the polyline, the touch-down included
  float length;            // lastDrawLength once the finger lifts
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class StrokePath : public DrawingFixture, public ::testing::WithParamInterface<PathCase> {};

TEST_P(StrokePath, AddsPointsAndCountsTheLength) {
  const PathCase& c = GetParam();
  drawing->width = c.width;
  drawing->maxLength = c.maxLength;
  Strings expectedLines;

  down(c.path.front());
  frame();
  Vec2 last = c.path.front();
  int points = 1;
  for (size_t i = 1; i < c.path.size(); ++i) {
    move(c.path[i]);
    frame();
    // Repeats the acceptance rule on its own: distance counts from the last added point, not from
    // the last finger position. The cap is not worked out here; it comes in through c.points,
    // after which no more points are expected.
    if (Vec2::distance(last, c.path[i]) >= c.width && points < c.points) {
      last = c.path[i];
      ++points;
      expectedLines.push_back(point(c.path[i]));
    }
  }
  // Starts at values no stroke can have, so an end that is never raised fails the checks.
  int pointsAtEnd = -1;
  float lengthAtEnd = -1;
  // Read inside the event, since this is the moment at which a listener sees the finished stroke.
  drawing->OnDrawEnd.push_back([&] {
    pointsAtEnd = drawing->VertexCount();
    lengthAtEnd = drawing->lastDrawLength;
  });
  up(c.path.back());
  frame();

  EXPECT_EQ(pointsAtEnd, c.points);
  EXPECT_EQ(lengthAtEnd, c.length);  // exact: clamping lands on maxLength itself
  ASSERT_NE(drawing->StrokeLine(), nullptr);
  EXPECT_EQ(drawing->StrokeLine()->positionCount(), c.points);

  Strings lines;
  for (const std::string& e : log) {
    // rfind with position 0 tests for a prefix; the other events are left out of the comparison.
    if (e.rfind("line", 0) == 0) lines.push_back(e);
  }
  EXPECT_EQ(lines, expectedLines);
  // The polyline holds the touch-down and the added points, in the stroke's own space.
  const Vec3 origin = drawing->StrokeObject()->transform().position();
  EXPECT_EQ(origin, Vec3(c.path.front()));
  EXPECT_EQ(drawing->StrokeLine()->getPosition(0), Vec3{});
  // Line positions are relative to the touch-down, so the stroke's position is added back before
  // comparing with the world position.
  EXPECT_EQ(drawing->StrokeLine()->getPosition(c.points - 1) + origin, Vec3(last));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, StrokePath,
    ::testing::Values(
        PathCase{"ExactlyWidthAddsAPoint", 1, 2000, {{0, 0}, {1, 0}}, 2, 1},
        PathCase{"SlightlyLessAddsNone", 1, 2000, {{0, 0}, {127.0f / 128, 0}}, 1, 0},
        PathCase{"SpacingCountsFromTheLastAddedPoint", 1, 2000, {{0, 0}, {0.5f, 0}, {1, 0}, {1.5f, 0}}, 2, 1},
        PathCase{"LengthIsTheSumOfChords", 1, 2000, {{0, 0}, {3, 0}, {3, 4}, {3, 4.5f}}, 3, 7},
        PathCase{"HalfUnitWidth", 0.5f, 2000, {{0, 0}, {0.5f, 0}, {0.5f, 0.5f}}, 3, 1},
        PathCase{"ReachingMaxMinusWidthClampsToMax", 1, 5,
                 {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {40, 0}}, 5, 5},
        PathCase{"ALongLastChordStaysClamped", 1, 5, {{0, 0}, {3, 0}, {6.5f, 0}, {20, 0}}, 3, 5},
        PathCase{"JustBelowTheCapKeepsDrawing", 1, 5.5f,
                 {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}, 6, 5.5f}),
    [](const ::testing::TestParamInfo<PathCase>& p) { return std::string(p.param.name); });

// ---- events --------------------------------------------------------------------------

using DrawingEvents = DrawingFixture;

// A clear precedes every start, even when the previous stroke was already cleared on its end, so
// listeners can rely on that pair.
TEST_F(DrawingEvents, ClearOpensEveryTouchDownAndLinesFollowEachPoint) {
  clearOnEnd();
  down({0, 0});
  frame();
  EXPECT_EQ(log, (Strings{"clear", "start"}));
  EXPECT_TRUE(drawing->isDrawing);
  move({1, 0});
  frame();
  move({2, 0});
  frame();
  up({2, 0});
  frame();
  EXPECT_EQ(log, (Strings{"clear", "start", "line 1,0", "line 2,0", "end", "clear"}));
  EXPECT_FALSE(drawing->isDrawing);

  log.clear();
  down({-1, -1});
  frame();
  EXPECT_EQ(log, (Strings{"clear", "start"}));
}

TEST_F(DrawingEvents, EndIsRaisedInsideTheTouchUpStepBeforeThatFramesMove) {
  down({0, 0});
  frame();
  move({3, 0});
  up({3, 0});  // the finger moved and lifted within one frame
  frame();
  // The last point is added after the end was raised, so a listener that reads the stroke in
  // OnDrawEnd does not see it yet.
  EXPECT_EQ(log, (Strings{"clear", "start", "end", "line 3,0"}));
  // Nobody cleared the stroke: it stays lifted and the end repeats in frames without touches.
  log.clear();
  frame();
  frame();
  EXPECT_EQ(log, (Strings{"end", "end"}));
  EXPECT_TRUE(drawing->isDrawing);
  EXPECT_EQ(drawing->VertexCount(), 2);
}

TEST_F(DrawingEvents, AListenerThatClearsOnEndStopsTheFramesMoveStep) {
  clearOnEnd();
  down({0, 0});
  frame();
  move({3, 0});
  up({3, 0});
  frame();
  EXPECT_EQ(log, (Strings{"clear", "start", "end", "clear"}));
  log.clear();
  frame();
  EXPECT_TRUE(log.empty());
}

TEST_F(DrawingEvents, ATapIsAStrokeOfOnePointAndNoLength) {
  int points = -1;
  float length = -1;
  int linePoints = -1;
  // The values are copied before ClearLines, which resets the length and removes the stroke.
  drawing->OnDrawEnd.push_back([&] {
    points = drawing->VertexCount();
    length = drawing->lastDrawLength;
    linePoints = drawing->StrokeLine() ? drawing->StrokeLine()->positionCount() : -1;
    drawing->ClearLines();
  });
  down({1, 1});
  up({1, 1});  // same frame: the up waits for the touch's first frame to pass
  frame();
  // The second frame is needed because the lift is handled one frame after the touch-down.
  frame();
  EXPECT_EQ(log, (Strings{"clear", "start", "end", "clear"}));
  EXPECT_EQ(points, 1);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(linePoints, 1);
}

TEST_F(DrawingEvents, ACancelledTouchLeavesTheStrokeUnjudgedUntilTheNextTouchDown) {
  down({0, 0});
  frame();
  move({1, 0});
  frame();
  // A cancel is not a lift: three further frames bring neither an end nor a clear, and the stroke
  // stays visible.
  cancel();
  frame();
  frame();
  frame();
  EXPECT_EQ(log, (Strings{"clear", "start", "line 1,0"}));
  EXPECT_TRUE(drawing->isDrawing);
  engine::Handle<engine::SceneObject> stroke = drawing->StrokeObject();
  ASSERT_TRUE(stroke);
  EXPECT_TRUE(stroke->activeSelf());

  log.clear();
  down({2, 2});
  frame();
  EXPECT_EQ(log, (Strings{"clear", "start"}));  // erased without an end
  EXPECT_FALSE(stroke);
  EXPECT_NE(drawing->StrokeObject(), nullptr);
}

// The second finger travels 2 units, enough for a point, and then lifts; neither adds a line nor
// ends the stroke of finger 0.
TEST_F(DrawingEvents, OnlyTheFirstTouchCounts) {
  down({0, 0}, 0);
  frame();
  down({2, 2}, 1);
  frame();
  move({2, 4}, 1);
  frame();
  move({1, 0}, 0);
  frame();
  up({2, 4}, 1);
  frame();
  EXPECT_EQ(log, (Strings{"clear", "start", "line 1,0"}));
  up({1, 0}, 0);
  frame();
  EXPECT_EQ(log.back(), "end");
}

// ---- freezing --------------------------------------------------------------------------

struct FreezeCase {
  const char* name;
  // A plain function pointer is enough, as the lambdas below capture nothing. `frozen` has one
  // meaning for every switch, so CanDraw and Deactivated invert it.
  void (*freeze)(ink::DrawingPhysics2D&, bool frozen);
};

void PrintTo(const FreezeCase& c, std::ostream* os) { *os << c.name; }

class DrawingFreeze : public DrawingFixture, public ::testing::WithParamInterface<FreezeCase> {};

// While frozen, the finger moves, lifts, and touches down again elsewhere. None of this may be
// queued up and replayed after the thaw.
TEST_P(DrawingFreeze, NothingHappensWhileFrozenEvenMidStroke) {
  auto freeze = GetParam().freeze;
  down({0, 0});
  frame();
  move({1, 0});
  frame();
  freeze(*drawing, true);
  move({3, 0});
  frame();
  up({3, 0});
  frame();
  down({-2, 0});
  frame();
  move({-4, 0});
  frame();
  EXPECT_EQ(log, (Strings{"clear", "start", "line 1,0"}));
  EXPECT_EQ(drawing->VertexCount(), 2);
  EXPECT_EQ(drawing->lastDrawLength, 1);

  // Thawed with the finger still down: the stroke carries on from where the finger is.
  freeze(*drawing, false);
  frame();
  EXPECT_EQ(log.back(), "line -4,0");
  // The chord from the last point at x = 1 to the finger at x = -4 is 5 long, added to the 1 from
  // before the freeze.
  EXPECT_EQ(drawing->lastDrawLength, 6);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, DrawingFreeze,
    ::testing::Values(FreezeCase{"UserTouchCanvas", [](ink::DrawingPhysics2D& d, bool f) { d.userTouchCanvas = f; }},
                      FreezeCase{"CanDraw", [](ink::DrawingPhysics2D& d, bool f) { d.canDraw = !f; }},
                      FreezeCase{"Deactivated",
                                 [](ink::DrawingPhysics2D& d, bool f) { d.gameObject().setActive(!f); }}),
    [](const ::testing::TestParamInfo<FreezeCase>& p) { return std::string(p.param.name); });

// Both the touch and the lift pass while frozen, so not even the opening clear is raised.
TEST_F(DrawingEvents, ATouchDownWhileFrozenStartsNothing) {
  drawing->canDraw = false;
  down({0, 0});
  frame();
  up({0, 0});
  frame();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(drawing->isDrawing);
}

// ---- touches that belong to the UI ---------------------------------------------------

class DrawingOverUi : public DrawingFixture {
 protected:
  // The base SetUp has to run first, as the canvas and the button are added to the scene it
  // prepares.
  void SetUp() override {
    DrawingFixture::SetUp();
    engine::SceneObject& canvas = world().createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    engine::SceneObject& b = world().createObject("Button");
    b.transform().setParent(&canvas.transform(), false);
    auto& rt = b.addComponent<engine::RectTransform>();
    rt.setAnchor({0, 0});
    rt.pivot = {0, 0};
    rt.anchoredPosition = {0, 0};
    rt.sizeDelta = {200, 200};  // the screen's bottom-left 200 x 200 pixels
    b.addComponent<engine::Image>();
    button = &b.addComponent<engine::Button>();
    button->onClick.add([this] { ++clicks; });
    frame();
  }
  // A point on the button, in world units.
  Vec2 onButton() const {
    // Pixel (100, 100) is the middle of the 200 x 200 button. It is converted because the touch
    // helpers take world positions.
    Vec3 w = camera->screenToWorldPoint({100, 100, 0});
    return {w.x, w.y};
  }
  engine::Button* button = nullptr;
  int clicks = 0;
};

TEST_F(DrawingOverUi, ATouchThatBeginsOnAButtonStartsNoStroke) {
  const Vec2 b = onButton();
  down(b);
  frame();
  move({b.x + 0.5f, b.y});  // still on the button, but far enough for a point
  frame();
  up({b.x + 0.5f, b.y});
  frame();
  frame();
  // The click shows that the touch really reached the button, so the empty log is not just a miss.
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(drawing->isDrawing);
  EXPECT_EQ(drawing->StrokeObject(), nullptr);

  // The block lasts only for the touch that began on the button; the next one, on free ground,
  // draws as usual.
  down({0, 0});
  frame();
  move({1, 0});
  frame();
  EXPECT_EQ(log, (Strings{"clear", "start", "line 1,0"}));
}

TEST_F(DrawingOverUi, AButtonTouchLeavesALiftedStrokeAlone) {
  down({0, 0});
  frame();
  move({1, 0});
  frame();
  up({1, 0});
  frame();
  log.clear();
  // Without this, the lifted stroke would go on logging "end" in frames without touches. It also
  // drops the fixture's own listener.
  drawing->OnDrawEnd.clear();  // from here only the button touch could show up
  const Vec2 b = onButton();
  down(b);
  frame();
  // The drag leads away from where it began, and still no clear, start or line may come of it.
  move({b.x + 1, b.y + 1});
  frame();
  EXPECT_TRUE(log.empty());
  EXPECT_NE(drawing->StrokeObject(), nullptr);
  EXPECT_EQ(drawing->VertexCount(), 2);
}

TEST_F(DrawingOverUi, LabelsAndPanelsOverThePlayAreaLetTheStrokeThroughAVeilDoesNot) {
  engine::SceneObject* canvas = world().find("Canvas");
  ASSERT_NE(canvas, nullptr);
  // Anchors from 0 to 1 with no extra size stretch the element over the whole canvas, so it lies
  // over every touch in the play area.
  auto fullScreen = [&](const char* name) -> engine::SceneObject& {
    engine::SceneObject& o = world().createObject(name);
    o.transform().setParent(&canvas->transform(), false);
    auto& rt = o.addComponent<engine::RectTransform>();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.sizeDelta = {0, 0};
    return o;
  };
  fullScreen("Caption").addComponent<engine::Text>().text = "Draw one line through every point";
  // raycastTarget is left at its default here, and the touch goes through; the veil below differs
  // by setting it.
  fullScreen("Panel").addComponent<engine::Image>().color = engine::Color{1, 1, 1, 0.2f};
  frame();
  down({0, 0});
  frame();
  move({1, 0});
  frame();
  EXPECT_EQ(log, (Strings{"clear", "start", "line 1,0"}));
  up({1, 0});
  frame();
  frame();

  log.clear();
  drawing->OnDrawEnd.clear();  // from here only a new stroke could show up
  fullScreen("Veil").addComponent<engine::Image>().raycastTarget = true;
  frame();
  down({0, 1});
  frame();
  move({1, 1});
  frame();
  EXPECT_TRUE(log.empty()) << "a blocking veil keeps the touch";
}

// ---- objects, pencil and preview -----------------------------------------------------

using DrawingObjects = DrawingFixture;

TEST_F(DrawingObjects, StartFindsTheCameraMakesTheContainerAndHidesThePencil) {
  EXPECT_EQ(drawing->DrawCamera(), camera);
  ASSERT_NE(drawing->LineCollection(), nullptr);
  EXPECT_EQ(drawing->LineCollection()->name(), "PhysicLines");
  EXPECT_FALSE(pencil->activeSelf());
}

TEST_F(DrawingObjects, TouchDownMakesTheStrokeAndTheMarkerAndClearLinesRemovesThem) {
  // The drawer is moved and the camera turned so that the sources can be told apart: the marker
  // takes the drawer's position, the stroke takes the touch position and the camera's rotation.
  drawing->transform().setPosition({0.5f, -0.5f, 0});
  camera->transform().setEulerAngles({0, 0, 90});
  down({1, 2});
  frame();
  engine::Handle<engine::SceneObject> stroke = drawing->StrokeObject();
  engine::Handle<engine::SceneObject> container = drawing->LineCollection();
  engine::Handle<engine::SceneObject> marker = drawing->NewLineMarker();
  ASSERT_TRUE(stroke && container && marker);
  const Vec3 touch = drawing->initdrawPos;
  EXPECT_NEAR(touch.x, 1, 1e-4);
  EXPECT_NEAR(touch.y, 2, 1e-4);
  EXPECT_EQ(touch.z, 0);
  EXPECT_EQ(stroke->transform().position(), touch);
  EXPECT_EQ(stroke->transform().rotation(), camera->transform().rotation());
  EXPECT_EQ(marker->name(), "newline");
  EXPECT_EQ(marker->transform().parent(), &container->transform());
  EXPECT_EQ(marker->transform().position(), (Vec3{0.5f, -0.5f, 0}));
  EXPECT_TRUE(pencil->activeSelf());
  EXPECT_EQ(pencil->transform().position(), touch);

  drawing->ClearLines();
  EXPECT_EQ(log.back(), "clear");
  EXPECT_FALSE(stroke->activeSelf());  // hidden at once
  // ClearLines only hides the objects at first; they are gone after the next frame, together with
  // the container and marker.
  frame();
  EXPECT_FALSE(stroke);
  EXPECT_FALSE(container);
  EXPECT_FALSE(marker);
  EXPECT_TRUE(pencil->activeSelf());  // ClearLines leaves the pencil
  EXPECT_FALSE(drawing->isDrawing);
  EXPECT_EQ(drawing->lastDrawLength, 0);
  EXPECT_EQ(world().find("PhysicLines"), nullptr);

  // The next touch-down finds no container and makes a new one.
  up({1, 2});
  frame();
  down({0, 0});
  frame();
  ASSERT_NE(drawing->LineCollection(), nullptr);
  EXPECT_TRUE(drawing->LineCollection()->activeInHierarchy());
  // The lookup by name must find the new container and not a leftover of the old one.
  EXPECT_EQ(world().find("PhysicLines"), drawing->LineCollection());
}

TEST_F(DrawingObjects, PointsGetTheStrokeSettingsAndMoveThePencil) {
  // The settings are changed before the touch-down, so the stroke has to take them from the drawer
  // and not from defaults.
  drawing->width = 0.5f;
  drawing->startColor = {0.1f, 0.2f, 0.3f, 1};
  drawing->endColor = {0.4f, 0.5f, 0.6f, 1};
  drawing->lineMaterial.color = {1, 0, 0, 1};
  down({0, 0});
  frame();
  move({0, 1});
  frame();
  engine::LineRenderer* line = drawing->StrokeLine();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->startWidth, 0.5f);
  EXPECT_EQ(line->endWidth, 0.5f);
  EXPECT_EQ(line->startColor, drawing->startColor);
  EXPECT_EQ(line->endColor, drawing->endColor);
  EXPECT_EQ(line->material, drawing->lineMaterial);
  EXPECT_EQ(pencil->transform().position(), (Vec3{0, 1, 0}));
  EXPECT_EQ(drawing->lastdrawPos, (Vec3{0, 1, 0}));
  up({0, 1});
  frame();
  // Lifting hides the pencil even though the stroke itself has not been cleared.
  EXPECT_FALSE(pencil->activeSelf());
}

TEST_F(DrawingObjects, ThePencilRocksJustAroundZeroToTenDegrees) {
  down({0, 0});
  frame();
  std::vector<float> angles;
  // A change of this factor marks a turn of the swing, which is how the loop counts the flips.
  float factor = drawing->PencilRotation();
  int flips = 0;
  for (int i = 1; i <= 30; ++i) {
    move({static_cast<float>(i), 0});
    frame();
    angles.push_back(pencil->transform().localEulerAngles().z);
    if (drawing->PencilRotation() != factor) {
      ++flips;
      factor = drawing->PencilRotation();
    }
  }
  const float step = static_cast<float>(kStep * 360);  // 6 degrees a frame
  EXPECT_NEAR(angles[0], step, 1e-3);
  EXPECT_NEAR(angles[1], 2 * step, 1e-3);
  EXPECT_NEAR(angles[2], step, 1e-3);  // 12 >= 10: the swing turns back
  // Angles read back between 0 and 360, so one step below zero shows up as 354. The swing may
  // overshoot either end by no more than one step: up to 12 or down to 354.
  for (float a : angles) EXPECT_TRUE(a <= 2 * step + 1e-3f || a >= 360 - step - 1e-3f) << a;
  EXPECT_GE(flips, 4);

  // The swing is not reset between strokes.
  const float before = pencil->transform().localEulerAngles().z;
  up({30, 0});
  frame();
  down({0, 0});
  frame();
  // The lift and the new touch-down must leave the angle exactly as it was.
  EXPECT_EQ(pencil->transform().localEulerAngles().z, before);
}

TEST_F(DrawingObjects, TheDeletePreviewIsAFaintRedSegmentUntilTheNextPoint) {
  down({0, 0});
  frame();
  move({1, 0});
  frame();
  // Half a unit past the last point adds none, which leaves a gap between that point and the
  // finger for the preview to span.
  move({1.5f, 0});
  frame();
  drawing->DrawDeleteLine();
  engine::Handle<engine::SceneObject> preview = drawing->DeleteLine();
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->transform().parent(), &drawing->LineCollection()->transform());
  auto* line = preview->getComponent<engine::LineRenderer>();
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->positionCount(), 2);
  EXPECT_EQ(line->getPosition(0), (Vec3{1, 0, 0}));
  EXPECT_EQ(line->getPosition(1), (Vec3{1.5f, 0, 0}));
  EXPECT_EQ(line->startColor, (engine::Color{1, 0, 0, 0.3f}));
  EXPECT_EQ(line->endColor, (engine::Color{1, 0, 0, 0.3f}));
  EXPECT_EQ(line->startWidth, drawing->width);

  drawing->DrawDeleteLine();  // a second call moves the same preview
  // The same object is expected, so repeated calls do not pile up previews.
  EXPECT_EQ(drawing->DeleteLine(), preview.get());

  move({2, 0});
  frame();
  // Adding the point at x = 2 destroys the preview, so a caller must not keep a raw pointer to it
  // across frames.
  EXPECT_FALSE(preview);
  EXPECT_EQ(drawing->DeleteLine(), nullptr);
}

TEST_F(DrawingObjects, SetStableFlipsAndVectorsDropTheirDepth) {
  // Each call inverts the flag, so the result depends on the state before it; two calls restore
  // it.
  drawing->SetStable();
  EXPECT_TRUE(drawing->drawStable);
  drawing->SetStable();
  EXPECT_FALSE(drawing->drawStable);
  EXPECT_EQ(ink::DrawingPhysics2D::ConvertToVector2({1, 2, 3}), (Vec2{1, 2}));
}

}  // namespace
}  // namespace gameplay_test
