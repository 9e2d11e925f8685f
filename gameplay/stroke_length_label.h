#pragma once
// StrokeLengthLabel: shows the counted length and the point count of the
// stroke of a DrawingPhysics2D in a TextMesh, as
//   "Length: 12.34"
//   "Points: 7"
// It follows the stroke while one is being drawn and keeps the values of
// the last stroke once the stroke is lifted or cleared, until the next
// touch-down starts a new one.
//
// Reads the stroke in lateUpdate(), after the frame's drawing step.
// `m_Drawing` empty: the first DrawingPhysics2D in the loaded scenes;
// `m_Label` empty: the TextMesh on the same object.

#include <string>

#include "engine/base/handle.h"
#include "engine/components/sprite_renderer.h"
#include "engine/core/component.h"
#include "gameplay/drawing_physics_2d.h"

namespace ink {

class StrokeLengthLabel : public engine::Component {
 public:
  std::string_view typeName() const override { return "StrokeLengthLabel"; }

  engine::Handle<DrawingPhysics2D> m_Drawing;
  engine::Handle<engine::TextMesh> m_Label;

  float ShownLength() const { return m_ShownLength; }
  int ShownPoints() const { return m_ShownPoints; }
  // "Length: 12.34\nPoints: 7"
  static std::string Format(float length, int points);

 protected:
  void start() override;
  void lateUpdate() override;

 private:
  void Show();
  float m_ShownLength = 0;
  int m_ShownPoints = 0;
};

}  // namespace ink
