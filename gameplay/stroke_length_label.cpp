/*
 * Copies a stroke's length and vertex count into a text label every frame, rewriting the label
 * only when the formatted text differs.
 */
#include "gameplay/stroke_length_label.h"

#include <cstdio>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace ink {

std::string StrokeLengthLabel::Format(float length, int points) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "Length: %.2f\nPoints: %d", static_cast<double>(length), points);
  return buf;
}

void StrokeLengthLabel::start() {
  if (!m_Drawing) m_Drawing = world().findObjectOfType<DrawingPhysics2D>(true);
  if (!m_Label) m_Label = gameObject().getComponent<engine::TextMesh>();
  // Puts "Length: 0.00" and "Points: 0" on the label before any stroke exists.
  Show();
}

void StrokeLengthLabel::lateUpdate() {
  const DrawingPhysics2D* drawing = m_Drawing.get();
  // Without a live drawing the stored pair stays as it was.
  if (drawing && drawing->isDrawing) {
    m_ShownLength = drawing->lastDrawLength;
    m_ShownPoints = drawing->VertexCount();
  }
  Show();
}

void StrokeLengthLabel::Show() {
  engine::TextMesh* label = m_Label.get();
  if (!label) return;
  std::string text = Format(m_ShownLength, m_ShownPoints);
  if (label->text != text) label->text = std::move(text);
}

}  // namespace ink
