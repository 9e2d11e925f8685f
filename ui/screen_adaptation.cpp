/*
 * Both components read the screen from the world's device and write layout values into a neighbour
 * on their own object. The scaler half compares the stored size with the device on each update and
 * recomputes only on a difference. The safe-area half retries on each update until one application
 * succeeds, then a flag turns its later calls into no-ops.
 */
#include "ui/screen_adaptation.h"

#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace ink {

// ---- MyCanvasScaler ---------------------------------------------------------------

MyCanvasScaler::MatchType MyCanvasScaler::GetMatchType(float value) {
  // Exact comparison: only 0 and 1 map to the ends, so 0.3 becomes Middle, which GetMatchTypeValue
  // turns into 0.5.
  if (value == 0) return MatchType::Width;
  if (value == 1) return MatchType::Height;
  return MatchType::Middle;
}

float MyCanvasScaler::GetMatchTypeValue(MatchType type) {
  switch (type) {
    case MatchType::Width: return 0;
    case MatchType::Height: return 1;
    case MatchType::Middle: return 0.5f;
  }
  // Reached only by a value outside the three enumerators, such as an integer cast to the enum.
  return 0;
}

void MyCanvasScaler::awake() { UpdateCanvasScaler(); }

void MyCanvasScaler::update() {
  const engine::Device& d = world().device();
  if (d.screenWidth() != m_Width || d.screenHeight() != m_Height) UpdateCanvasScaler();
}

void MyCanvasScaler::UpdateCanvasScaler() {
  const engine::Device& d = world().device();
  m_Width = d.screenWidth();
  m_Height = d.screenHeight();
  // A zero width would divide by zero below. The size is already stored, so update() calls again
  // only once the device reports another one.
  if (m_Width == 0) return;
  ratio = static_cast<float>(m_Height) / static_cast<float>(m_Width);
  engine::CanvasScaler* scaler = gameObject().getComponent<engine::CanvasScaler>();
  if (!scaler) return;
  scaler->referenceResolution = DESIGN_SIZE;
  // 1920 x 1080 gives exactly 0.5625 and takes m_MT_Medium; 2400 x 1080 gives 0.45 and takes
  // m_MT_Long.
  m_MatchType = ratio < 0.5625f ? m_MT_Long : m_MT_Medium;
  scaler->matchWidthOrHeight = GetMatchTypeValue(m_MatchType);
}

// ---- MySafeAreaDetector ------------------------------------------------------------

void MySafeAreaDetector::start() { m_RectTransform = gameObject().getComponent<engine::RectTransform>(); }

void MySafeAreaDetector::update() { ApplySafeArea(); }

void MySafeAreaDetector::ApplySafeArea() {
  if (m_AppliedSafeArea) return;
  // ApplySafeArea is public and may run before start() has filled the handle.
  if (m_RectTransform.empty()) m_RectTransform = gameObject().getComponent<engine::RectTransform>();
  engine::RectTransform* rt = m_RectTransform.get();
  if (!rt) return;
  const engine::Device& d = world().device();
  const float w = static_cast<float>(d.screenWidth()), h = static_cast<float>(d.screenHeight());
  if (w <= 0 || h <= 0) return;  // no screen yet: try again next frame
  const engine::Rect safe = d.safeArea();
  // On a 1000 x 2000 screen, a safe area at (0, 100) sized 1000 x 1800 gives anchors (0, 0.05) and
  // (1, 0.95).
  rt->anchorMin = {safe.x / w, safe.y / h};
  rt->anchorMax = {(safe.x + safe.width) / w, (safe.y + safe.height) / h};
  lastSafeArea = safe;
  m_AppliedSafeArea = true;
}

void RegisterScreenAdaptation(engine::ComponentRegistry& registry) {
  registry.add<MyCanvasScaler>("MyCanvasScaler")
      .field("m_MT_Square", &MyCanvasScaler::m_MT_Square)
      .field("m_MT_Medium", &MyCanvasScaler::m_MT_Medium)
      .field("m_MT_Long", &MyCanvasScaler::m_MT_Long);
  registry.add<MySafeAreaDetector>("MySafeAreaDetector");
}

}  // namespace ink
