#pragma once
// Fitting the UI to the screen.
//
// MyCanvasScaler sits beside the canvas's CanvasScaler. When it wakes (and
// whenever the screen size changes, as a desktop window resized) it sets
// the scaler's reference resolution to DESIGN_SIZE (640 x 1136) and its
// match by the screen's aspect class, ratio = height / width:
//   ratio < 0.5625 (wider than 16:9, landscape)  m_MT_Long
//   otherwise                                    m_MT_Medium
// with the match values Width 0, Middle 0.5, Height 1. So in portrait
// every screen takes m_MT_Medium (by default Width: the canvas is 640
// units wide, taller on tall phones and shorter on tablets; layouts anchor
// their top and bottom bands to the edges). m_MT_Square is kept for the
// scenes but no rule picks it. Without a CanvasScaler beside it only
// `ratio` is recorded.
//
// MySafeAreaDetector, on a full-screen UI element, shrinks that element to
// the screen's safe area (the part clear of notches and rounded corners)
// once, in its first update with a known screen size: its anchors become
// the safe area's fractions of the screen. Later changes of the safe area
// are not followed. Children anchored to it keep clear of the notch.

#include <string_view>

#include "engine/base/handle.h"
#include "engine/base/math.h"
#include "engine/core/component.h"

namespace engine {
class ComponentRegistry;
class RectTransform;
}  // namespace engine

namespace ink {

class MyCanvasScaler : public engine::Component {
 public:
  std::string_view typeName() const override { return "MyCanvasScaler"; }

  enum class MatchType { Width = 0, Middle = 1, Height = 2 };

  static constexpr engine::Vec2 DESIGN_SIZE{640, 1136};
  MatchType m_MatchType = MatchType::Width;
  MatchType m_MT_Square = MatchType::Width;
  MatchType m_MT_Medium = MatchType::Width;
  MatchType m_MT_Long = MatchType::Height;
  float ratio = 0;

  void UpdateCanvasScaler();
  static MatchType GetMatchType(float value);
  static float GetMatchTypeValue(MatchType type);

 protected:
  void awake() override;
  void update() override;

 private:
  int m_Width = -1, m_Height = -1;  // the screen of the last update
};

class MySafeAreaDetector : public engine::Component {
 public:
  std::string_view typeName() const override { return "MySafeAreaDetector"; }

  engine::Handle<engine::RectTransform> m_RectTransform;
  engine::Rect lastSafeArea{0, 0, 0, 0};
  bool m_AppliedSafeArea = false;

  // Applies the safe area now, if it has not been applied yet.
  void ApplySafeArea();

 protected:
  void start() override;
  void update() override;
};

void RegisterScreenAdaptation(engine::ComponentRegistry& registry);

}  // namespace ink
