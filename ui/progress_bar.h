#pragma once
// ProgressBar: a loading bar. `m_Fill` is a RectMask2D over the bar's
// full-length fill; SetProgress(f) stretches the mask over the first f of
// the track (anchorMax.x = f, clamped to 0..1) and writes "NN%" into
// `m_Label` when set.
//
//   bar->SetProgress(0.42f);   // the fill shows 42 % of its length, "42%"

#include <string_view>

#include "engine/base/handle.h"
#include "engine/core/component.h"

namespace engine {
class ComponentRegistry;
class RectTransform;
class Text;
}  // namespace engine

namespace ink {

class ProgressBar : public engine::Component {
 public:
  std::string_view typeName() const override { return "ProgressBar"; }

  engine::Handle<engine::RectTransform> m_Fill;
  engine::Handle<engine::Text> m_Label;

  void SetProgress(float fraction);
  float Progress() const { return m_Progress; }

 private:
  float m_Progress = 0;
};

void RegisterProgressBar(engine::ComponentRegistry& registry);

}  // namespace ink
