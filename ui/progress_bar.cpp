/*
 * Clamps a fraction and writes it to the bar's mask and percentage label, either of which may be
 * absent.
 */
#include "ui/progress_bar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/serialization.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace ink {

void ProgressBar::SetProgress(float fraction) {
  m_Progress = std::clamp(fraction, 0.0f, 1.0f);
  // The fraction covers the stretch from anchorMin.x to 1: from 0.1, half progress ends at 0.1 +
  // 0.9 * 0.5 = 0.55.
  if (engine::RectTransform* fill = m_Fill.get()) fill->anchorMax.x = fill->anchorMin.x + (1 - fill->anchorMin.x) * m_Progress;
  if (engine::Text* label = m_Label.get()) label->text = std::to_string(static_cast<int>(std::lround(m_Progress * 100))) + "%";
}

void RegisterProgressBar(engine::ComponentRegistry& registry) {
  registry.add<ProgressBar>("ProgressBar").field("m_Fill", &ProgressBar::m_Fill).field("m_Label", &ProgressBar::m_Label);
}

}  // namespace ink
