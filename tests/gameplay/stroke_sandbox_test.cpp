// The stroke sandbox scene with its sample input: the drawn stroke shows on
// screen and its length in the readout, which keeps the value once the
// finger lifts.
#include <gtest/gtest.h>

#include <string>

#include "engine/components/sprite_renderer.h"
#include "engine/core/camera.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "gameplay/drawing_physics_2d.h"
#include "gameplay/gameplay_components.h"
#include "gameplay/stroke_length_label.h"
#include "tests/support/engine_fixture.h"

namespace gameplay_test {
namespace {

class StrokeSandbox : public test::EngineFixture {
 protected:
  void SetUp() override {
    engine::EngineOptions o = defaultOptions();
    o.inputScript = std::filesystem::path(INK_SOURCE_DIR) / "resources/Scenes/StrokeSandbox.input.jsonl";
    boot(o);
    ink::RegisterGameplayComponents(world().registry());
    loadScene("StrokeSandbox");
    drawing = world().findObjectOfType<ink::DrawingPhysics2D>();
    label = world().findObjectOfType<ink::StrokeLengthLabel>();
    ASSERT_NE(drawing, nullptr);
    ASSERT_NE(label, nullptr);
  }
  std::string text() const {
    auto* mesh = label->gameObject().getComponent<engine::TextMesh>();
    return mesh ? mesh->text : std::string();
  }
  ink::DrawingPhysics2D* drawing = nullptr;
  ink::StrokeLengthLabel* label = nullptr;
};

TEST_F(StrokeSandbox, IsSetUpForPlay) {
  runFrames(1);  // the scene's components start
  EXPECT_TRUE(drawing->canDraw);
  EXPECT_FALSE(drawing->userTouchCanvas);
  ASSERT_NE(world().mainCamera(), nullptr);
  EXPECT_FLOAT_EQ(world().mainCamera()->orthographicSize, 5.68f);
  ASSERT_TRUE(drawing->m_Pencil);
  EXPECT_FALSE(drawing->m_Pencil->activeSelf());
  EXPECT_EQ(text(), "Length: 0.00\nPoints: 0");
}

TEST_F(StrokeSandbox, TheReadoutFollowsTheStrokeAndKeepsItAfterTheLift) {
  runFor(0.9);
  ASSERT_TRUE(drawing->isDrawing);
  const float midway = drawing->lastDrawLength;
  EXPECT_GT(midway, 1.0f);
  EXPECT_EQ(text(), ink::StrokeLengthLabel::Format(midway, drawing->VertexCount()));
  EXPECT_TRUE(drawing->m_Pencil->activeSelf());

  runFor(1.3);  // the finger lifts at 1.9 s
  const float total = drawing->lastDrawLength;
  const int points = drawing->VertexCount();
  EXPECT_GT(total, midway);
  EXPECT_GT(points, 20);
  EXPECT_FALSE(drawing->m_Pencil->activeSelf());
  EXPECT_EQ(text(), ink::StrokeLengthLabel::Format(total, points));
  EXPECT_EQ(label->ShownLength(), total);

  // The stroke is on screen: every added point is drawn in ink, not paper.
  engine::LineRenderer* line = drawing->StrokeLine();
  ASSERT_NE(line, nullptr);
  engine::Camera* cam = world().mainCamera();
  for (int i = 1; i < line->positionCount(); i += 7) {
    engine::Vec3 w = line->transform().transformPoint(line->getPosition(i));
    engine::Vec3 s = cam->worldToScreenPoint(w);
    auto p = pixelAt(static_cast<int>(s.x), static_cast<int>(s.y));
    EXPECT_LT(p.r, 160) << "point " << i;
    EXPECT_GT(p.b, p.g) << "point " << i;
  }

  // Once cleared, the readout still shows the last stroke.
  drawing->ClearLines();
  runFrames(2);
  EXPECT_EQ(text(), ink::StrokeLengthLabel::Format(total, points));
}

// The whole sheet of paper on screens of every shape: a tall phone (the
// camera fits the design width), the design canvas and a 3:4 tablet (the
// design height).
struct SandboxScreen {
  const char* name;
  int w, h;
};

void PrintTo(const SandboxScreen& s, std::ostream* os) { *os << s.w << "x" << s.h; }

class StrokeSandboxScreens : public test::EngineFixture, public ::testing::WithParamInterface<SandboxScreen> {};

TEST_P(StrokeSandboxScreens, TheSheetIsWhollyOnScreen) {
  const SandboxScreen& s = GetParam();
  engine::EngineOptions o = defaultOptions();
  o.screenWidth = s.w;
  o.screenHeight = s.h;
  boot(o);
  ink::RegisterGameplayComponents(world().registry());
  loadScene("StrokeSandbox");
  runFrames(2);
  engine::Camera* cam = world().mainCamera();
  ASSERT_NE(cam, nullptr);
  EXPECT_GE(cam->viewSize().x, 6.4f - 1e-3f);
  EXPECT_GE(cam->viewSize().y, 11.36f - 1e-3f);
  // The sheet is 5.9 x 10.3 units about the origin; just inside each
  // corner is paper, just outside it the desk.
  for (float sx : {-1.0f, 1.0f}) {
    for (float sy : {-1.0f, 1.0f}) {
      const engine::Vec3 in = cam->worldToScreenPoint({sx * 2.75f, sy * 4.95f, 0});
      const engine::Vec3 out = cam->worldToScreenPoint({sx * 3.05f, sy * 5.25f, 0});
      ASSERT_GE(in.x, 0);
      ASSERT_LT(in.x, s.w);
      ASSERT_GE(in.y, 0);
      ASSERT_LT(in.y, s.h);
      const auto paper = pixelAt(static_cast<int>(in.x), static_cast<int>(in.y));
      EXPECT_GT(paper.b, 230) << sx << "," << sy;  // #FFFCF4
      if (out.x >= 0 && out.x < s.w && out.y >= 0 && out.y < s.h) {
        const auto desk = pixelAt(static_cast<int>(out.x), static_cast<int>(out.y));
        EXPECT_LT(desk.b, 215) << sx << "," << sy;  // #E9DFCC
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, StrokeSandboxScreens,
                         ::testing::Values(SandboxScreen{"Tall", 1080, 2400}, SandboxScreen{"Design", 640, 1136},
                                           SandboxScreen{"Tablet", 1536, 2048}),
                         [](const auto& screen) { return std::string(screen.param.name); });

TEST(StrokeLengthLabelFormat, ShowsTwoDecimalsAndThePointCount) {
  EXPECT_EQ(ink::StrokeLengthLabel::Format(12.344f, 7), "Length: 12.34\nPoints: 7");
  EXPECT_EQ(ink::StrokeLengthLabel::Format(0, 0), "Length: 0.00\nPoints: 0");
}

}  // namespace
}  // namespace gameplay_test
